// Whole reductions of spectra made in memory: a flat spectrum stays flat, a
// shift moves lines by that many wavenumbers under either labelling, and the
// engine's failures and notes come out of the one entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/events.h"
#include "console/failure.h"
#include "core/report_numbers.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"
#include "support/failure.h"

namespace {

using testsupport::failure_of;

// The settings of these tests: resolution 1, weak Norton-Beer. The
// transformed band around the window lies inside the input, so no padding
// reaches the selected points.
reduce::Settings settings(double wshift = 0.0, reduce::Labels labels = reduce::Labels::batch) {
  reduce::Settings p;
  p.labels = labels;
  p.resolution = 1.0;
  p.shift = wshift;
  p.line_shape.apodization = 4;
  p.window_low = 2050.0;
  p.window_high = 2150.0;
  return p;
}

class Counted final : public core::Events {
 public:
  void length_doubled(double, double, double) override { ++doubled; }
  void transforms_sized(const core::TransformPlan& p) override {
    ++sized;
    plan = p;
  }
  int doubled = 0;
  int sized = 0;
  core::TransformPlan plan;
};

struct Result {
  std::vector<double> x, a;
};

reduce::Workspace& workspace() {
  static reduce::Workspace ws;
  return ws;
}

// Loads the absorbances into the workspace's input at first + i * dfin.
core::Spectrum& load(const std::vector<double>& absorbance, double first, double dfin) {
  core::Spectrum& s = workspace().input();
  s.npts = static_cast<std::int32_t>(absorbance.size());
  s.spacing = dfin;
  for (std::size_t i = 0; i < absorbance.size(); ++i) {
    s.x[i] = first + static_cast<double>(i) * dfin;
    s.y[i] = absorbance[i];
  }
  return s;
}

Result reduce_it(const std::vector<double>& absorbance, double first, double dfin, double wshift,
                 reduce::Labels labels = reduce::Labels::batch) {
  core::Spectrum& s = load(absorbance, first, dfin);
  Counted events;
  Result r;
  try {
    const reduce::Reduced out = reduce::reduce_spectrum(settings(wshift, labels), s, workspace(), events, "mem.spc");
    EXPECT_EQ(out.count, static_cast<std::int32_t>(out.x.size()));
    r.x.assign(out.x.begin(), out.x.end());
    r.a.assign(out.y.begin(), out.y.end());
    EXPECT_EQ(events.sized, 1);
    EXPECT_EQ(events.plan.backward_points, out.plan.backward_points);
  } catch (const core::Error& error) {
    ADD_FAILURE() << console::failure_of(error).describe();
  }
  return r;
}

TEST(WholeReduction, ConstantAbsorbanceStaysConstant) {
  Result r = reduce_it(std::vector<double>(6634, 0.37), 1900.0, 0.0603, 0.0);
  ASSERT_GT(r.a.size(), 100u);
  for (double a : r.a) EXPECT_NEAR(a, 0.37, 1e-12);
}

TEST(WholeReduction, ShiftMovesALineByThatManyWavenumbers) {
  std::vector<double> line(6634);
  for (std::size_t i = 0; i < line.size(); ++i) {
    double d = (1900.0 + static_cast<double>(i) * 0.0603 - 2100.0) / 1.5;
    line[i] = 0.2 * std::exp(-d * d);
  }
  auto centroid = [](const Result& r) {
    double m = 0, w = 0;
    for (std::size_t k = 0; k < r.a.size(); ++k) {
      m += r.x[k] * r.a[k];
      w += r.a[k];
    }
    return m / w;
  };
  for (reduce::Labels labels : {reduce::Labels::batch, reduce::Labels::values_own}) {
    double still = centroid(reduce_it(line, 1900.0, 0.0603, 0.0, labels));
    double moved = centroid(reduce_it(line, 1900.0, 0.0603, 0.7, labels));
    EXPECT_NEAR(moved - still, 0.7, 0.01);
    // Where the values belong, the line stays on its centre.
    if (labels == reduce::Labels::values_own) {
      EXPECT_NEAR(still, 2100.0, 0.001);  // the batch labels: 0.015 below
    }
  }
}

// Failures of every stage come out of the entry point as thrown values; the
// flags a failure leaves do not reach the next reduction, which clears them.
TEST(WholeReduction, FailuresOfEachStage) {
  const std::vector<double> flat(6634, 0.37);
  struct Case {
    const char* what;
    double absorbance;  // of the first point
    reduce::Settings p;
    console::Failure::Kind kind;
    int number;          // reports
    const char* text;    // stops: the beginning of the text
  };
  reduce::Settings adjusted = settings();
  adjusted.adjust_resolution = 1;
  adjusted.resolution = 600.0;
  reduce::Settings outside = settings();
  outside.window_low = 5000.0;
  outside.window_high = 5100.0;
  reduce::Settings scaled = settings();
  scaled.scale_absorbance = true;
  scaled.scale_factor1 = 1e300;
  scaled.scale_factor2 = 1e300;
  const Case cases[] = {
      {"power overflow", -400.0, settings(), console::Failure::Kind::report, core::report::pow_overflow, ""},
      {"scale overflow", 0.37, scaled, console::Failure::Kind::report, core::report::fp_overflow, ""},
      {"sizing: divide by zero", 0.37, adjusted, console::Failure::Kind::report,
       core::report::fp_divide_by_zero, ""},
      {"no points in the window", 0.37, outside, console::Failure::Kind::stop, 0,
       "Fewer than two output points for mem.spc"},
  };
  for (const Case& c : cases) {
    std::vector<double> a = flat;
    a[0] = c.absorbance;
    core::Spectrum& s = load(a, 1900.0, 0.0603);
    Counted events;
    auto f = failure_of([&] { reduce::reduce_spectrum(c.p, s, workspace(), events, "mem.spc"); });
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->kind(), c.kind) << c.what;
    if (c.kind == console::Failure::Kind::report) {
      EXPECT_EQ(f->number(), c.number) << c.what;
    } else {
      EXPECT_TRUE(f->text().starts_with(c.text)) << c.what << ": " << f->text();
    }
  }
  // After all of these a good reduction runs clean.
  EXPECT_FALSE(reduce_it(flat, 1900.0, 0.0603, 0.0).a.empty());
}

// An apodization code outside the table is refused before anything is
// computed: the input is left as it was.
TEST(WholeReduction, AnUnknownApodizationIsRefused) {
  const std::vector<double> flat(6634, 0.37);
  for (const std::int32_t code : {-1, 7, 1000}) {
    reduce::Settings p = settings();
    p.line_shape.apodization = code;
    core::Spectrum& s = load(flat, 1900.0, 0.0603);
    const std::vector<double> before(s.y.begin(), s.y.begin() + s.npts);
    Counted events;
    EXPECT_THROW(reduce::reduce_spectrum(p, s, workspace(), events, "mem.spc"), core::ArgumentError) << code;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s.y.begin())) << code;
  }
}

TEST(PlanTransforms, CapacityStopWaitsForEnter) {
  reduce::Settings p = settings();
  p.window_low = 400.0;
  p.window_high = 4000.0;
  p.resolution = 0.001;
  Counted events;
  auto f = failure_of([&] { reduce::plan_transforms(p, 0.0603, events); });
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind(), console::Failure::Kind::stop);
  EXPECT_EQ(f->wait(), console::Wait::enter);
  EXPECT_EQ(f->text(), "Program Terminated due to Error");
  EXPECT_EQ(events.sized, 1);  // the plan is told before it is refused
  const std::string lines = testsupport::lines_of(f->records());
  EXPECT_NE(lines.find("\r\n Insufficient array size\r\n"), std::string::npos) << lines;
  EXPECT_TRUE(lines.ends_with("\r\n Press ENTER to continue\r\n")) << lines;
}

}  // namespace
