// Two reductions at the same time on two threads, each with its own
// workspace, give bit for bit what they give one after the other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/events.h"
#include "console/failure.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"

namespace {

struct Job {
  std::vector<double> x, y;  // the input, ascending
  double spacing;
  reduce::Settings p;
};

struct Output {
  std::vector<double> x, y;
  std::string failure;
};

// Two different spectra with different settings: a band of lines under
// Hamming at resolution 0.5 with a shift, and a broad band under strong
// Norton-Beer at resolution 2 with scaling.
Job job_a() {
  Job j;
  j.spacing = 0.0603;
  for (int i = 0; i < 8000; ++i) {
    const double x = 1900.0 + i * j.spacing;
    j.x.push_back(x);
    j.y.push_back(0.1 + 0.5 * std::exp(-std::pow((x - 2100.0) / 0.8, 2)) +
                  0.3 * std::exp(-std::pow((x - 2060.0) / 0.3, 2)));
  }
  j.p.resolution = 0.5;
  j.p.shift = 0.2;
  j.p.line_shape.apodization = 2;
  j.p.window_low = 2030.0;
  j.p.window_high = 2170.0;
  return j;
}

Job job_b() {
  Job j;
  j.spacing = 0.125;
  for (int i = 0; i < 12000; ++i) {
    const double x = 600.0 + i * j.spacing;
    j.x.push_back(x);
    j.y.push_back(0.05 + 0.8 * std::exp(-std::pow((x - 1200.0) / 25.0, 2)) +
                  0.02 * std::sin(x / 7.0));
  }
  j.p.resolution = 2.0;
  j.p.line_shape.apodization = 6;
  j.p.window_low = 700.0;
  j.p.window_high = 1900.0;
  j.p.scale_absorbance = true;
  j.p.scale_factor1 = 1.5;
  j.p.scale_factor2 = 0.8;
  return j;
}

Output run(const Job& job, reduce::Workspace& ws) {
  core::Spectrum& s = ws.input();
  std::copy(job.x.begin(), job.x.end(), s.x.begin());
  std::copy(job.y.begin(), job.y.end(), s.y.begin());
  s.npts = static_cast<std::int32_t>(job.x.size());
  s.spacing = job.spacing;
  core::IgnoredEvents events;
  Output out;
  try {
    const reduce::Reduced r = reduce::reduce_spectrum(job.p, s, ws, events, "job.spc");
    out.x.assign(r.x.begin(), r.x.end());
    out.y.assign(r.y.begin(), r.y.end());
  } catch (const core::Error& error) {
    out.failure = console::failure_of(error).describe();
  }
  return out;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Threads, ConcurrentReductionsMatchSequentialOnesBitForBit) {
  const Job a = job_a();
  const Job b = job_b();
  auto ws1 = std::make_unique<reduce::Workspace>();
  auto ws2 = std::make_unique<reduce::Workspace>();

  const Output seq_a = run(a, *ws1);
  const Output seq_b = run(b, *ws1);
  ASSERT_EQ(seq_a.failure, "");
  ASSERT_EQ(seq_b.failure, "");
  ASSERT_GT(seq_a.x.size(), 100u);
  ASSERT_GT(seq_b.x.size(), 100u);
  ASSERT_FALSE(same_bits(seq_a.y, seq_b.y));

  for (int round = 0; round < 3; ++round) {
    Output par_a, par_b;
    std::thread ta([&] { par_a = run(a, *ws1); });
    std::thread tb([&] { par_b = run(b, *ws2); });
    ta.join();
    tb.join();
    EXPECT_EQ(par_a.failure, "");
    EXPECT_EQ(par_b.failure, "");
    EXPECT_TRUE(same_bits(par_a.x, seq_a.x)) << "round " << round;
    EXPECT_TRUE(same_bits(par_a.y, seq_a.y)) << "round " << round;
    EXPECT_TRUE(same_bits(par_b.x, seq_b.x)) << "round " << round;
    EXPECT_TRUE(same_bits(par_b.y, seq_b.y)) << "round " << round;
  }
}

// A failure on one thread (its flags, its report) does not touch a
// reduction running on the other.
TEST(Threads, AFailureStaysOnItsThread) {
  const Job good = job_a();
  Job bad = job_b();
  bad.y[5] = -400.0;  // 10 ** 400 (scaled) overflows
  auto ws1 = std::make_unique<reduce::Workspace>();
  auto ws2 = std::make_unique<reduce::Workspace>();
  const Output expected = run(good, *ws1);
  Output got, failed;
  std::thread tg([&] {
    for (int i = 0; i < 3; ++i) got = run(good, *ws1);
  });
  std::thread tb([&] {
    for (int i = 0; i < 3; ++i) failed = run(bad, *ws2);
  });
  tg.join();
  tb.join();
  EXPECT_EQ(got.failure, "");
  EXPECT_TRUE(same_bits(got.y, expected.y));
  EXPECT_EQ(failed.failure, "run-time error M6203: MATH\r\n- **: OVERFLOW error");
}

}  // namespace
