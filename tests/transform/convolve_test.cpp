#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "transform/convolve.h"
#include "core/capacity.h"
#include "transform/apodization.h"
#include "transform/fft.h"

namespace {

using transform::ApodizationFunction;
using transform::TransformPlan;

constexpr double pi = 3.141592653589793;
constexpr double sentinel = -777.0;

// The pipeline's working storage, sized as the tool sizes it.
constexpr std::size_t work_size = core::max_points;
std::vector<std::complex<double>> work(work_size);
transform::FftTwiddles twiddles;

std::int32_t log2_of(std::int32_t n) {
  std::int32_t l = 0;
  while ((std::int32_t{1} << l) < n) ++l;
  return l;
}

// A plan for nfwd forward and nbwd backward points over a band of width wfold.
TransformPlan plan_for(std::int32_t nfwd, std::int32_t nbwd, double f1u = 2000.0, double wfold = 40.0) {
  TransformPlan p;
  p.forward_points = nfwd;
  p.forward_log2 = log2_of(nfwd);
  p.backward_points = nbwd;
  p.backward_log2 = log2_of(nbwd);
  p.band_low = f1u;
  p.band_high = f1u + wfold;
  p.forward_spacing = wfold / nfwd;
  p.backward_spacing = wfold / nbwd;
  return p;
}

struct Result {
  std::vector<double> xout;
  std::vector<double> yout;
};

// The line-shape model of the apodization whose function is `window`, with
// nothing else (code -1 when no apodization has it).
transform::LineShapeModel model_of(ApodizationFunction window) {
  transform::LineShapeModel m;
  m.apodization = -1;
  for (const transform::Apodization& a : transform::apodizations()) {
    if (a.function == window) m.apodization = a.code();
  }
  return m;
}

// Runs the pipeline into output arrays a little longer than ne/2, filled
// with a sentinel, so that writes beyond ne/2 show.
Result run(double L, double wshift, ApodizationFunction window, const std::vector<double>& yu,
           const TransformPlan& plan) {
  const auto size = static_cast<std::size_t>(plan.backward_points + 8);
  Result r{std::vector<double>(size, sentinel), std::vector<double>(size, sentinel)};
  transform::convolve(L, wshift, model_of(window), yu, plan, work, twiddles, r.xout, r.yout);
  return r;
}

std::vector<double> random_transmittance(std::int32_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(0.1, 1.0);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& y : v) y = dist(gen);
  return v;
}

// 1 + 0.3 cos(2 pi 3 t) + 0.1 sin(2 pi 5 t) + 0.05 cos(2 pi 2 t): band-limited,
// so it is known between the samples as well.
double smooth(double t) {
  return 1.0 + 0.3 * std::cos(2 * pi * 3 * t) + 0.1 * std::sin(2 * pi * 5 * t) + 0.05 * std::cos(2 * pi * 2 * t);
}

std::vector<double> sampled(double (*f)(double), std::int32_t n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = f(static_cast<double>(k) / n);
  return v;
}

constexpr double unbounded = 1e9;  // L beyond every path difference: weight 1

const ApodizationFunction all_windows[] = {
    transform::boxcar,  transform::triangle,  transform::hamming,  transform::blackman_harris3,
    transform::nb_weak, transform::nb_medium, transform::nb_strong};

TEST(Convolve, IdentityWithBoxcarAndEqualLengths) {
  const std::vector<double> yu = random_transmittance(64, 3);
  const TransformPlan plan = plan_for(64, 64);
  const Result r = run(unbounded, 0.0, transform::boxcar, yu, plan);
  for (std::size_t i = 0; i < 64; ++i) {
    EXPECT_NEAR(r.yout[i], yu[i], 1e-14) << i;
    EXPECT_EQ(r.xout[i], plan.band_low + static_cast<double>(i) * plan.backward_spacing) << i;
  }
  EXPECT_EQ(r.yout[64], sentinel);
  EXPECT_EQ(r.xout[64], sentinel);
}

// Only path difference 0 carries a constant, and every window weighs it
// window(0, L) (1, up to the rounding of its coefficient sum): the output
// is that product exactly, whatever the shift, filled or cut.
TEST(Convolve, ConstantTransmittanceIsExact) {
  struct Lengths {
    std::int32_t nfwd;
    std::int32_t nbwd;
  };
  const double c = 0.7;
  for (const Lengths& n : {Lengths{32, 32}, Lengths{16, 64}, Lengths{64, 16}, Lengths{2, 8}, Lengths{8, 2}}) {
    const std::vector<double> yu(static_cast<std::size_t>(n.nfwd), c);
    const TransformPlan plan = plan_for(n.nfwd, n.nbwd);
    for (ApodizationFunction window : all_windows) {
      for (double wshift : {0.0, 0.37, -2.5}) {
        const Result r = run(0.8, wshift, window, yu, plan);
        const double expected = window(0.0, 0.8) * c;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n.nbwd); ++i) {
          ASSERT_EQ(r.yout[i], expected) << n.nfwd << "->" << n.nbwd << " wshift=" << wshift << " i=" << i;
        }
        EXPECT_EQ(r.yout[static_cast<std::size_t>(n.nbwd)], sentinel);
      }
    }
  }
}

TEST(Convolve, ConstantTransmittanceAtTheLargestPlan) {
  constexpr std::int32_t n = 131072;
  const std::vector<double> yu(n, 0.25);
  const Result r = run(2.0, 0.1, transform::nb_medium, yu, plan_for(n, n, 1000.0, 8192.0));
  EXPECT_TRUE(std::all_of(r.yout.begin(), r.yout.begin() + n, [](double y) { return y == 0.25; }));
  EXPECT_EQ(r.yout[n], sentinel);
  EXPECT_EQ(r.xout[n - 1], 1000.0 + (n - 1) * (8192.0 / n));
}

TEST(Convolve, ZeroFillByTwoInterpolates) {
  const TransformPlan plan = plan_for(32, 64);
  // Any input comes back at every second output point.
  const std::vector<double> yu = random_transmittance(32, 5);
  Result r = run(unbounded, 0.0, transform::boxcar, yu, plan);
  for (std::size_t k = 0; k < 32; ++k) EXPECT_NEAR(r.yout[2 * k], yu[k], 1e-14) << k;
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(r.xout[i], plan.band_low + static_cast<double>(i) * plan.backward_spacing);
  EXPECT_EQ(r.yout[64], sentinel);
  // A band-limited input is also met in between.
  r = run(unbounded, 0.0, transform::boxcar, sampled(smooth, 32), plan);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_NEAR(r.yout[i], smooth(static_cast<double>(i) / 64), 1e-14) << i;
}

TEST(Convolve, ShiftByOneOutputSpacingRotatesTheSamples) {
  const std::vector<double> yu = random_transmittance(32, 11);
  const TransformPlan plan = plan_for(32, 32);
  const Result r = run(unbounded, plan.backward_spacing, transform::boxcar, yu, plan);
  EXPECT_NEAR(r.yout[0], yu[31], 1e-13);
  for (std::size_t i = 1; i < 32; ++i) EXPECT_NEAR(r.yout[i], yu[i - 1], 1e-13) << i;
}

TEST(Convolve, CutFrom16To8KeepsTheLowPathDifferences) {
  // Only path differences below 4 dx: the cut output is every second sample.
  const auto low = [](double t) { return 1.0 + 0.3 * std::cos(2 * pi * 2 * t) + 0.2 * std::sin(2 * pi * t); };
  std::vector<double> yu(16);
  for (std::size_t k = 0; k < 16; ++k) yu[k] = low(static_cast<double>(k) / 16);
  const TransformPlan plan = plan_for(16, 8);
  const Result r = run(unbounded, 0.0, transform::boxcar, yu, plan);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(r.yout[i], yu[2 * i], 1e-14) << i;
    EXPECT_EQ(r.xout[i], plan.band_low + static_cast<double>(i) * 2 * plan.forward_spacing) << i;
  }
  EXPECT_EQ(r.yout[8], sentinel);
  EXPECT_EQ(r.xout[8], sentinel);
}

// A cosine of f cycles per band sits at path difference f*dx on both halves
// of the interferogram: the window scales it by window(f*dx, L) and the shift
// moves it up by wshift, for equal lengths and with zero fill alike.
TEST(Convolve, WindowAndShiftActOnEachPathDifference) {
  constexpr int f = 5;
  constexpr double amplitude = 0.4;
  const auto line = [](double t) { return 1.0 + amplitude * std::cos(2 * pi * f * t); };
  std::vector<double> yu(64);
  for (std::size_t k = 0; k < 64; ++k) yu[k] = line(static_cast<double>(k) / 64);
  for (std::int32_t nbwd : {64, 128}) {
    const TransformPlan plan = plan_for(64, nbwd);
    const double dx = 1.0 / (plan.band_high - plan.band_low);
    const double L = 9.0 * dx;
    const double wshift = 0.37 * plan.forward_spacing;
    for (ApodizationFunction window : all_windows) {
      const double weight = window(f * dx, L);
      const Result r = run(L, wshift, window, yu, plan);
      for (std::size_t i = 0; i < static_cast<std::size_t>(nbwd); ++i) {
        const double t = static_cast<double>(i) / nbwd;
        const double expected = window(0.0, L) + amplitude * weight * std::cos(2 * pi * f * (t - wshift * dx));
        ASSERT_NEAR(r.yout[i], expected, 1e-14) << "nbwd=" << nbwd << " i=" << i;
      }
    }
  }
}

// Plans the caller should never pass are refused loudly and leave every
// output untouched.
TEST(Convolve, RefusedPlansThrowAndWriteNothing) {
  const std::vector<double> yu(300000, 0.5);
  struct Case {
    const char* what;
    TransformPlan plan;
    std::size_t yu_size;
    std::size_t out_size;
    ApodizationFunction window;
  };
  TransformPlan lns_mismatch = plan_for(64, 64);
  lns_mismatch.forward_log2 = 5;
  TransformPlan lne_mismatch = plan_for(64, 64);
  lne_mismatch.backward_log2 = 7;
  TransformPlan not_power = plan_for(64, 64);
  not_power.forward_points = 48;
  TransformPlan empty = plan_for(64, 64);
  empty.backward_points = 0;
  empty.backward_log2 = -1;
  const Case cases[] = {
      {"forward beyond the work array", plan_for(262144, 64), yu.size(), work_size,
       transform::boxcar},
      {"backward beyond the work array", plan_for(64, 262144), yu.size(), 300000, transform::boxcar},
      {"forward length and its logarithm disagree", lns_mismatch, yu.size(), work_size, transform::boxcar},
      {"backward length and its logarithm disagree", lne_mismatch, yu.size(), work_size, transform::boxcar},
      {"forward length not a power of two", not_power, yu.size(), work_size, transform::boxcar},
      {"no backward points", empty, yu.size(), work_size, transform::boxcar},
      {"grid shorter than the forward length", plan_for(64, 64), 63, work_size, transform::boxcar},
      {"outputs shorter than ne/2", plan_for(64, 64), yu.size(), 63, transform::boxcar},
      {"no window", plan_for(64, 64), yu.size(), work_size, nullptr},
      {"work shorter than ns/2", plan_for(64, 32), yu.size(), 63, transform::boxcar},
      {"work shorter than ne/2", plan_for(32, 64), yu.size(), 63, transform::boxcar},
  };
  for (const Case& c : cases) {
    std::vector<double> xout(c.out_size, sentinel);
    std::vector<double> yout(c.out_size, sentinel);
    // The output spans are as long as the case's; the work array is cut to
    // the case's length only in the two work cases.
    const bool work_case = std::string(c.what).starts_with("work");
    std::vector<double> xout_full(work_size, sentinel), yout_full(work_size, sentinel);
    std::span<double> xo = work_case ? std::span<double>(xout_full) : std::span<double>(xout);
    std::span<double> yo = work_case ? std::span<double>(yout_full) : std::span<double>(yout);
    const std::size_t wsize = work_case ? c.out_size : work_size;
    EXPECT_THROW(transform::convolve(1.0, 0.0, model_of(c.window), std::span<const double>(yu.data(), c.yu_size),
                                     c.plan, std::span<std::complex<double>>(work.data(), wsize), twiddles,
                                     xo, yo),
                 core::ArgumentError)
        << c.what;
    EXPECT_TRUE(std::all_of(xout_full.begin(), xout_full.end(), [](double v) { return v == sentinel; })) << c.what;
    EXPECT_TRUE(std::all_of(yout_full.begin(), yout_full.end(), [](double v) { return v == sentinel; })) << c.what;
    EXPECT_TRUE(std::all_of(xout.begin(), xout.end(), [](double v) { return v == sentinel; })) << c.what;
    EXPECT_TRUE(std::all_of(yout.begin(), yout.end(), [](double v) { return v == sentinel; })) << c.what;
  }
}

}  // namespace
