/*
 * Checks the sizing of a forward and a backward transform for a wavenumber window, and the
 * rounding helper iup, against worked numbers and exact printed bytes. A test builds a plan with
 * inputs(), hands it to size(), which runs sizefft on a copy with its output captured, and then
 * compares the filled plan and the outcome. A normal return shows as status -1, a run ended by a
 * floating-point error as status 1 with its report in err. The numeric cases share one sampling,
 * so wfold stays 123.456 for the 100 cm-1 windows and only the resolution moves the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "support/capture.h"
#include "textio/fpguard.h"
#include "transform/sizefft.h"

namespace {

using transform::TransformPlan;

// An input made from a 2^15-point transform sampled at the laser wavelength.
constexpr double laserwl = 6.328163128e-5;
const double dfin_15 = 1.0 / (laserwl * 32768.0);
// Dividing the path 1/dfin by its 2^15 points gives back laserwl to rounding, about 6.328e-5.
const double wr_15 = (1.0 / dfin_15) / std::ldexp(1.0, 15);

// The sign of ress carries the adjust request: adjust with res 0.3 stores -0.3, while dfout stays
// positive at 0.15. dfin and wr are separate arguments so that a case can spoil one and keep the
// other.
TransformPlan inputs(double wlow, double whigh, double res, bool adjust, double dfin = dfin_15,
                     double wr = wr_15) {
  TransformPlan p;
  p.wlow = wlow;
  p.whigh = whigh;
  p.dfin = dfin;
  p.dfout = res * 0.5;
  p.ress = adjust ? -res : res;
  p.wr = wr;
  return p;
}

struct Sized {
  TransformPlan plan;
  testsupport::Outcome outcome;
};

// p is a by-value copy that the lambda changes through its reference, so it has to be copied into
// the result after the captured run, not before.
Sized size(TransformPlan p) {
  Sized s;
  s.outcome = testsupport::run_captured([&p] {
    textio::fpclear();
    transform::sizefft(p);
  });
  s.plan = p;
  return s;
}

// The search resumes one character after a match, so overlapping matches count too.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string message_1 =
    "MIS MATCH BETWEEN REQUESTED OUTPUT SPACING  AND RESOLUTION\r\n"
    "NUMNER OF OUTPUT POINTS WILL BE INCREASED\r\n";

TEST(Iup, RoundsAwayFromZero) {
  struct Case {
    double v;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0.0, 0},     {-0.0, 0},     {2.0, 2},       {-2.0, -2},     {2.25, 3},
      {-2.25, -3},  {0.999, 1},    {1e-300, 1},    {-1e-300, -1},  {9.685, 10},
      {2147483647.0, 2147483647},  {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
      {2147483646.5, 2147483647},  {-2147483647.5, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(transform::iup(c.v), c.expected) << "v=" << c.v;
}

// 2147483647.5 would round away from zero to 2^31 and -2147483648.5 to -2^31 - 1, both just
// outside the range; NaN has no integer value.
TEST(Iup, ResultsBeyond32BitsEndTheRun) {
  for (double v : {2147483647.5, -2147483648.5, 1e10, std::nan("")}) {
    const testsupport::Outcome o = testsupport::run_captured([v] {
      textio::fpclear();
      transform::iup(v);
    });
    EXPECT_EQ(o.status, 1) << "v=" << v;
    EXPECT_EQ(o.err, "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n") << "v=" << v;
  }
}

// The window 2050..2150 cm-1 on the 2^15-point input: kund = -6, dopd = 64 wr,
// wfold about 123.456, and the forward side always ns = 512 with dfinu = dfin.
TEST(Sizefft, WorkedExample) {
  struct Case {
    double res;
    bool adjust;
    std::int32_t lne;
    std::int32_t jfirst;
    double f1u;
    double dfoutu;
    double ress;
    int messages;
  };
  // The path needed is 1/res and the one reached is ne/2 * 0.00405. For res 0.6, 256 steps give
  // 1.037, short of 1.667, so ne/2 is 512; for 1.0, 256 steps suffice. 0.96262 needs 1.0388, just
  // over 1.0368, so it doubles and prints the message. jfirst agrees with a centred window lowered
  // to a whole spacing: 2050 - (123.456 - 100) / 2 = 2038.27, over 0.48225 is 4226.6, hence 4226.
  const Case cases[] = {
      {0.6, false, 10, 8453, 2038.2304, dfin_15 / 2, 0.6, 0},
      {1.0, false, 9, 4226, 2037.9893, dfin_15, 1.0, 0},
      {0.96262, false, 10, 8453, 2038.2304, dfin_15 / 2, 0.96262, 1},
      {0.3, true, 11, 16906, 2038.2304, dfin_15 / 4, 1.0 / (1024 * 64 * wr_15), 0},
  };
  const double dopd = 64 * wr_15;
  const double wfold = 1.0 / (2.0 * dopd);
  EXPECT_NEAR(dopd, 0.00405, 1e-5);
  EXPECT_NEAR(wfold, 123.456, 1e-3);
  for (const Case& c : cases) {
    SCOPED_TRACE("res=" + std::to_string(c.res));
    const Sized s = size(inputs(2050.0, 2150.0, c.res, c.adjust));
    const TransformPlan& p = s.plan;
    EXPECT_EQ(s.outcome.status, -1);
    EXPECT_EQ(count(s.outcome.out, "MIS MATCH"), c.messages);
    EXPECT_EQ(p.lns, 9);
    EXPECT_EQ(p.ns, 512);
    EXPECT_DOUBLE_EQ(p.dfinu, dfin_15);
    EXPECT_EQ(p.lne, c.lne);
    EXPECT_EQ(p.ne, std::int32_t{1} << c.lne);
    EXPECT_DOUBLE_EQ(p.dfoutu, c.dfoutu);
    EXPECT_EQ(p.dfoutu, wfold / (p.ne / 2));
    EXPECT_DOUBLE_EQ(p.ress, c.ress);
    // The band starts on a whole output spacing and spans ne/2 of them.
    EXPECT_EQ(p.f1u, c.jfirst * p.dfoutu);
    EXPECT_EQ(p.f2u, (c.jfirst + p.ne / 2) * p.dfoutu);
    EXPECT_NEAR(p.f1u, c.f1u, 1e-4);
    EXPECT_NEAR(p.f2u - p.f1u, wfold, 1e-9);
    // The backward transform reaches the path difference of the resolution.
    EXPECT_GE((p.ne / 2) * dopd, 1.0 / p.ress);
  }
}

// 1/0.3 = 3.33 lies between the reachable paths 2.0736 and 4.1472; the longer one is taken and
// ress becomes its reciprocal, positive again.
TEST(Sizefft, AdjustedResolutionIsAPowerOfTwoPathDifference) {
  const Sized s = size(inputs(2050.0, 2150.0, 0.3, true));
  EXPECT_NEAR(s.plan.ress, 0.241125, 1e-6);
  EXPECT_NEAR(1.0 / s.plan.ress, 4.1472, 1e-4);
  EXPECT_EQ(s.plan.dfoutu, s.plan.ress / 2);
}

TEST(Sizefft, MismatchMessageBytes) {
  const Sized s = size(inputs(2050.0, 2150.0, 0.96262, false));
  EXPECT_EQ(s.outcome.out, message_1 +
                               "RES=  .96262000D+00\r\n"
                               "OPD=  .10388315D+01\r\n"
                               "XX=  .10368062D+01\r\n"
                               "NE=");
  EXPECT_EQ(s.plan.ne, 1024);
}

TEST(Sizefft, WideWindowFoldsBelowItsWidth) {
  // width * wr = 2^1.5: kund = 2, so wfold = 2 / wr, about 0.71 * width.
  const double width = std::pow(2.0, 1.5) / wr_15;
  // The tolerances below are relative because wfold is about 31600 here. ns follows from it: wfold
  // / dfin = 65536, which is ns/2.
  const Sized s = size(inputs(1000.0, 1000.0 + width, 0.6, false));
  const TransformPlan& p = s.plan;
  const double wfold = (p.ne / 2) * p.dfoutu;
  EXPECT_NEAR(wfold, 2.0 / wr_15, 1e-9 * wfold);
  EXPECT_LT(wfold, width);
  EXPECT_NEAR(p.f2u - p.f1u, wfold, 1e-9 * wfold);
  EXPECT_EQ(p.ns, 131072);
  EXPECT_DOUBLE_EQ(p.dfinu, dfin_15);
}

// Centring the 100 cm-1 window in 123.456 would put the start at 10 - 11.73, below zero, so the
// band is held at 0 and still spans ne/2 spacings.
TEST(Sizefft, BandNeverStartsBelowZero) {
  const Sized s = size(inputs(10.0, 110.0, 1.0, false));
  EXPECT_EQ(s.plan.f1u, 0.0);
  EXPECT_EQ(s.plan.f2u, (s.plan.ne / 2) * s.plan.dfoutu);
  EXPECT_EQ(s.plan.ne, 512);
}

TEST(Sizefft, FillsThePlanLikeTheFieldForm) {
  TransformPlan p = inputs(2050.0, 2150.0, 0.6, false);
  double ress = p.ress;
  double f1u = 0, f2u = 0, dfinu = 0, dfoutu = 0;
  std::int32_t ns = 0, lns = 0, ne = 0, lne = 0;
  testsupport::run_captured([&] {
    textio::fpclear();
    // The field form goes first because the plan form writes its results into the same p; ress is
    // a separate copy, so p.ress still holds the input for the second call.
    transform::sizefft(p.wlow, p.whigh, p.dfin, p.dfout, ress, p.wr, f1u, f2u, dfinu, dfoutu, ns, lns, ne, lne);
    transform::sizefft(p);
  });
  EXPECT_EQ(p.f1u, f1u);
  EXPECT_EQ(p.f2u, f2u);
  EXPECT_EQ(p.dfinu, dfinu);
  EXPECT_EQ(p.dfoutu, dfoutu);
  EXPECT_EQ(p.ns, ns);
  EXPECT_EQ(p.lns, lns);
  EXPECT_EQ(p.ne, ne);
  EXPECT_EQ(p.lne, lne);
}

// Inputs outside the working range end the run with the report of the first
// failing operation, after whatever was printed before it.
TEST(Sizefft, FloatingPointFailures) {
  const std::string divide = "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n";
  const std::string invalid = "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
  struct Case {
    const char* what;
    TransformPlan plan;
    std::string err;
    std::string out;
  };
  // With wfold = 123.456 the limits are 4 wfold = 493.8, 4/3 wfold = 164.6 and 2/3 wfold = 82.3,
  // which 600, 200 and 300, and the dfin of 100 exceed. That dfin case keeps wr, so the mismatch
  // text still comes out before the division fails.
  const Case cases[] = {
      {"empty window: log of 0", inputs(2100.0, 2100.0, 1.0, false), divide, ""},
      {"reversed window: log of a negative", inputs(2150.0, 2050.0, 1.0, false), invalid, ""},
      {"adjusted res >= 4 wfold: 2^k = 0", inputs(2050.0, 2150.0, 600.0, true), divide, ""},
      {"res >= 4/3 wfold: ne/2 = 0", inputs(2050.0, 2150.0, 200.0, false), divide, ""},
      {"res >= 4/3 wfold: log of a negative", inputs(2050.0, 2150.0, 300.0, false), invalid, ""},
      {"dfin >= 2/3 wfold, after the mismatch message", inputs(2050.0, 2150.0, 0.96262, false, 100.0),
       divide, message_1 + "RES=  .96262000D+00\r\nOPD=  .10388315D+01\r\nXX=  .10368062D+01\r\nNE=\r\n"},
      {"zero output spacing", inputs(2050.0, 2150.0, 0.0, false), divide, ""},
  };
  for (const Case& c : cases) {
    const Sized s = size(c.plan);
    EXPECT_EQ(s.outcome.status, 1) << c.what;
    EXPECT_EQ(s.outcome.err, c.err) << c.what;
    EXPECT_EQ(s.outcome.out, c.out) << c.what;
  }
}

}  // namespace
