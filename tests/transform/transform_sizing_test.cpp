/*
 * Checks how a wavenumber window, spacings and a resolution become transform lengths and an output
 * band, and which floating-point failures stop that work. Each sizing test builds a plan with
 * inputs(), runs it through size() and examines the returned plan, the recorded notes and any
 * captured failure. The rounding tests call the helper directly and clear pending floating-point
 * state themselves, which size() does for the others. Expected numbers rest on one sampling
 * interval, so changing the laser constant shifts nearly all of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <optional>
#include <vector>

#include "core/events.h"
#include "console/failure.h"
#include "core/fixed_format.h"
#include "core/fp_guard.h"
#include "transform/transform_sizing.h"

namespace {

using transform::TransformPlan;

// An input made from a 2^15-point transform sampled at the laser wavelength.
constexpr double laserwl = 6.328163128e-5;
// About 0.48225. It must stay above wr_15, which is computed from it during initialization.
const double dfin_15 = 1.0 / (laserwl * 32768.0);
// Undoing the 2^15 factor brings this back to the laser wavelength, apart from rounding.
const double wr_15 = (1.0 / dfin_15) / std::ldexp(1.0, 15);

// Output spacing is tied to half the resolution, so res = 0.6 gives 0.3 and res = 0 gives the zero
// spacing used by a failure case. The last two arguments default to the 2^15-point input.
TransformPlan inputs(double wlow, double whigh, double res, bool adjust, double dfin = dfin_15,
                     double wr = wr_15) {
  TransformPlan p;
  p.window_low = wlow;
  p.window_high = whigh;
  p.input_spacing = dfin;
  p.output_spacing = res * 0.5;
  p.resolution = res;
  p.adjust_resolution = adjust;
  p.sampling_interval = wr;
  return p;
}

// The notes of a sizing, in order.
struct Doubling {
  double ress, opd, xx;
};
// Keeps doubling notes in arrival order, so a test can check both their number and their values,
// even when the sizing later fails.
class Recorded final : public core::Events {
 public:
  void length_doubled(double ress, double opd, double xx) override { doublings.push_back({ress, opd, xx}); }
  void transforms_sized(const TransformPlan&) override { ++sized; }
  std::vector<Doubling> doublings;
  int sized = 0;
};

struct Sized {
  TransformPlan plan;
  Recorded events;
  std::optional<console::Failure> failure;
};

// Takes the plan by value, so the caller's copy stays reusable. Clearing first keeps flags from a
// test's own arithmetic or an earlier failure out of this run. A core::Error becomes data in the
// result; any other exception escapes and fails the test.
Sized size(TransformPlan p) {
  Sized s;
  core::fpclear();
  try {
    transform::size_transforms(p, s.events);
  } catch (const core::Error& error) {
    s.failure = console::failure_of(error);
  }
  // Copied after the try block, so a failed run also returns the plan as it stood when the error
  // was thrown.
  s.plan = p;
  return s;
}

// A value as the mismatch note shows it (D15.8).
std::string shown(double v) { return core::exponent_field(v, 15, 8, 0); }

TEST(Iup, RoundsAwayFromZero) {
  struct Case {
    double v;
    std::int32_t expected;
  };
  // Any nonzero fraction moves to the next larger magnitude: 2.25 gives 3, -2.25 gives -3, and
  // even 1e-300 gives 1. The last four values check that results exactly at the 32-bit limits are
  // still accepted.
  const Case cases[] = {
      {0.0, 0},     {-0.0, 0},     {2.0, 2},       {-2.0, -2},     {2.25, 3},
      {-2.25, -3},  {0.999, 1},    {1e-300, 1},    {-1e-300, -1},  {9.685, 10},
      {2147483647.0, 2147483647},  {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
      {2147483646.5, 2147483647},  {-2147483647.5, std::numeric_limits<std::int32_t>::min()},
  };
  // round_away_from_zero reports a flag left pending by earlier arithmetic; start clean.
  core::fpclear();
  for (const Case& c : cases) EXPECT_EQ(transform::round_away_from_zero(c.v), c.expected) << "v=" << c.v;
}

TEST(Iup, ResultsBeyond32BitsEndTheRun) {
  // The first two values lie half a unit outside the range: 2147483647.5 would round to
  // 2147483648, one more than an int32 holds.
  for (double v : {2147483647.5, -2147483648.5, 1e10, std::nan("")}) {
    // Cleared on every pass, since the preceding value is expected to raise an error.
    core::fpclear();
    try {
      transform::round_away_from_zero(v);
      ADD_FAILURE() << "v=" << v;
    } catch (const core::Error& error) {
      EXPECT_EQ(console::failure_of(error).describe(), "run-time error M6101: MATH\r\n- floating-point error: invalid") << "v=" << v;
    }
  }
}

// The window 2050..2150 cm-1 on the 2^15-point input: kund = -6, dopd = 64 wr,
// wfold about 123.456, and the forward transform always 256 points spaced dfin.
TEST(TransformSizing, WorkedExample) {
  struct Case {
    double resolution;
    bool adjust;
    std::int32_t backward_log2;
    std::int32_t jfirst;
    double band_low;
    double backward_spacing;
    double sized_resolution;
    int messages;
  };
  // With dopd near 0.00405, 256 points reach a path difference of 1.0368. Resolution 1.0 needs
  // 1.0, so 256 suffice; 0.6 needs 1.667, so 512 are used. 0.96262 needs 1.0388, just beyond 256
  // points, and is the one row that expects a doubling note.
  const Case cases[] = {
      {0.6, false, 9, 8453, 2038.2304, dfin_15 / 2, 0.6, 0},
      {1.0, false, 8, 4226, 2037.9893, dfin_15, 1.0, 0},
      {0.96262, false, 9, 8453, 2038.2304, dfin_15 / 2, 0.96262, 1},
      {0.3, true, 10, 16906, 2038.2304, dfin_15 / 4, 1.0 / (1024 * 64 * wr_15), 0},
  };
  const double dopd = 64 * wr_15;
  const double wfold = 1.0 / (2.0 * dopd);
  EXPECT_NEAR(dopd, 0.00405, 1e-5);
  EXPECT_NEAR(wfold, 123.456, 1e-3);
  for (const Case& c : cases) {
    SCOPED_TRACE("res=" + std::to_string(c.resolution));
    const Sized s = size(inputs(2050.0, 2150.0, c.resolution, c.adjust));
    const TransformPlan& p = s.plan;
    // The streamed text is evaluated only when the assertion fails, so the empty optional is not
    // dereferenced on success.
    ASSERT_FALSE(s.failure) << s.failure->describe();
    EXPECT_EQ(static_cast<int>(s.events.doublings.size()), c.messages);
    EXPECT_EQ(s.events.sized, 0);  // the caller tells the finished plan
    EXPECT_EQ(p.forward_log2, 8);
    EXPECT_EQ(p.forward_points, 256);
    EXPECT_DOUBLE_EQ(p.forward_spacing, dfin_15);
    EXPECT_EQ(p.backward_log2, c.backward_log2);
    EXPECT_EQ(p.backward_points, std::int32_t{1} << c.backward_log2);
    EXPECT_DOUBLE_EQ(p.backward_spacing, c.backward_spacing);
    // Exact comparison works because dividing by a power of two adds no rounding here.
    EXPECT_EQ(p.backward_spacing, wfold / p.backward_points);
    EXPECT_DOUBLE_EQ(p.resolution, c.sized_resolution);
    // The band starts on a whole output spacing and spans backward_points of them.
    EXPECT_EQ(p.band_low, c.jfirst * p.backward_spacing);
    EXPECT_EQ(p.band_high, (c.jfirst + p.backward_points) * p.backward_spacing);
    // The band is centred on the window to within one output spacing: 2100 - 61.728 = 2038.272,
    // and 8453 steps of 0.241125 give 2038.2304.
    EXPECT_NEAR(p.band_low, c.band_low, 1e-4);
    EXPECT_NEAR(p.band_high - p.band_low, wfold, 1e-9);
    // The backward transform reaches the path difference of the resolution.
    EXPECT_GE(p.backward_points * dopd, 1.0 / p.resolution);
  }
}

// A path difference of 1/0.3 = 3.33 needs about 823 steps of dopd, so 1024 are taken. They reach
// 4.1472, and its reciprocal, 0.241125, replaces the requested 0.3.
TEST(TransformSizing, AdjustedResolutionIsAPowerOfTwoPathDifference) {
  const Sized s = size(inputs(2050.0, 2150.0, 0.3, true));
  EXPECT_NEAR(s.plan.resolution, 0.241125, 1e-6);
  EXPECT_NEAR(1.0 / s.plan.resolution, 4.1472, 1e-4);
  EXPECT_EQ(s.plan.backward_spacing, s.plan.resolution / 2);
}

// The note carries the requested resolution, its reciprocal 1.0388315 and the 1.0368062 reached by
// 256 points. The shortfall explains the final length of 512.
TEST(TransformSizing, MismatchMessageBytes) {
  const Sized s = size(inputs(2050.0, 2150.0, 0.96262, false));
  ASSERT_EQ(s.events.doublings.size(), 1u);
  const Doubling& d = s.events.doublings[0];
  EXPECT_EQ(shown(d.ress), "  .96262000D+00");
  EXPECT_EQ(shown(d.opd), "  .10388315D+01");
  EXPECT_EQ(shown(d.xx), "  .10368062D+01");
  EXPECT_EQ(s.plan.backward_points, 512);
}

// The folding width is recovered as points times spacing. It is about 31605 here, so the
// tolerances scale with it.
TEST(TransformSizing, WideWindowFoldsBelowItsWidth) {
  // width * wr = 2^1.5: kund = 2, so wfold = 2 / wr, about 0.71 * width.
  const double width = std::pow(2.0, 1.5) / wr_15;
  const Sized s = size(inputs(1000.0, 1000.0 + width, 0.6, false));
  const TransformPlan& p = s.plan;
  const double wfold = p.backward_points * p.backward_spacing;
  EXPECT_NEAR(wfold, 2.0 / wr_15, 1e-9 * wfold);
  EXPECT_LT(wfold, width);
  EXPECT_NEAR(p.band_high - p.band_low, wfold, 1e-9 * wfold);
  EXPECT_EQ(p.forward_points, 65536);
  EXPECT_DOUBLE_EQ(p.forward_spacing, dfin_15);
}

// Centring a 123.456-wide band on 60 would start it at -1.728. It starts at zero instead and keeps
// its full width, which still covers 10 to 110.
TEST(TransformSizing, BandNeverStartsBelowZero) {
  const Sized s = size(inputs(10.0, 110.0, 1.0, false));
  EXPECT_EQ(s.plan.band_low, 0.0);
  EXPECT_EQ(s.plan.band_high, s.plan.backward_points * s.plan.backward_spacing);
  EXPECT_EQ(s.plan.backward_points, 256);
}

// Inputs outside the working range end the run with the report of the first
// failing operation, after whatever was printed before it.
TEST(TransformSizing, FloatingPointFailures) {
  const std::string divide = "run-time error M6103: MATH\r\n- floating-point error: divide by zero";
  const std::string invalid = "run-time error M6101: MATH\r\n- floating-point error: invalid";
  struct Case {
    const char* what;
    TransformPlan plan;
    std::string report;
    std::size_t doublings;  // notes before the failure
  };
  // For the 2050 to 2150 window wfold is 123.456, so the limits in the labels are 493.8 for 4
  // wfold, 164.6 for 4/3 wfold and 82.3 for 2/3 wfold. The chosen values 600, 200, 300 and dfin =
  // 100 lie beyond them.
  const Case cases[] = {
      {"empty window: log of 0", inputs(2100.0, 2100.0, 1.0, false), divide, 0},
      {"reversed window: log of a negative", inputs(2150.0, 2050.0, 1.0, false), invalid, 0},
      {"adjusted res >= 4 wfold: 2^k = 0", inputs(2050.0, 2150.0, 600.0, true), divide, 0},
      {"res >= 4/3 wfold: ne/2 = 0", inputs(2050.0, 2150.0, 200.0, false), divide, 0},
      {"res >= 4/3 wfold: log of a negative", inputs(2050.0, 2150.0, 300.0, false), invalid, 0},
      {"dfin >= 2/3 wfold, after the mismatch message", inputs(2050.0, 2150.0, 0.96262, false, 100.0),
       divide, 1},
      {"zero output spacing", inputs(2050.0, 2150.0, 0.0, false), divide, 0},
  };
  for (const Case& c : cases) {
    const Sized s = size(c.plan);
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(s.failure) << c.what;
    EXPECT_EQ(s.failure->describe(), c.report) << c.what;
    EXPECT_EQ(s.events.doublings.size(), c.doublings) << c.what;
  }
  // The note before the failure carries the values the console shows.
  const Sized late = size(inputs(2050.0, 2150.0, 0.96262, false, 100.0));
  ASSERT_EQ(late.events.doublings.size(), 1u);
  EXPECT_EQ(shown(late.events.doublings[0].opd), "  .10388315D+01");
}

}  // namespace
