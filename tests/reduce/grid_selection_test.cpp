#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/grid.h"
#include "control/numeric_steps.h"
#include "support/capture.h"

namespace {

using control::SpectrumStorage;

SpectrumStorage& fresh(const std::vector<double>& xin, double dfin, double f1u, double f2u,
                       std::int32_t half_ns) {
  SpectrumStorage& s = control::storage();
  s.xu.fill(99.0);
  s.yu.fill(99.0);
  for (std::size_t i = 0; i < xin.size(); ++i) {
    s.xin[i] = xin[i];
    s.yin[i] = 0.5 + 0.01 * static_cast<double>(i);  // distinct transmittances
  }
  s.npts = static_cast<std::int32_t>(xin.size());
  s.dfin = dfin;
  s.plan = {};
  s.plan.dfinu = dfin;
  s.plan.f1u = f1u;
  s.plan.f2u = f2u;
  s.plan.ns = 2 * half_ns;
  return s;
}

TEST(Grid, GridBelowTheInputIsPaddedAndPinnedToTheFirstPoint) {
  SpectrumStorage& s = fresh({10, 11, 12, 13, 14}, 1.0, 7.0, 15.0, 8);
  control::lay_grid(s);
  EXPECT_EQ(s.offset, 0.0);
  const double expected[] = {1.0, 1.0, 1.0, 0.5, 0.51, 0.52, 0.53, 0.54};
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(s.xu[static_cast<std::size_t>(j)], 7.0 + j);
    EXPECT_EQ(s.yu[static_cast<std::size_t>(j)], expected[j]) << j;
  }
}

TEST(Grid, TiesInThePinningSearchKeepTheLowerIndex) {
  // Grid below the input, first input point halfway between grid points 10 and 11.
  SpectrumStorage& below = fresh({10.5, 11.5, 12.5, 13.5}, 1.0, 7.0, 15.0, 8);
  control::lay_grid(below);
  EXPECT_EQ(below.offset, 0.5);
  EXPECT_EQ(below.yu[3], 0.5);  // grid point 10 moved onto xin(1)
  // Grid starting inside the input (at 13), halfway between input points 3 and 4.
  SpectrumStorage& inside =
      fresh({10.5, 11.5, 12.5, 13.5, 14.5, 15.5, 16.5, 17.5, 18.5, 19.5}, 1.0, 13.0, 17.0, 4);
  control::lay_grid(inside);
  EXPECT_EQ(inside.offset, -0.5);  // pinned onto xin(3) = 12.5, not xin(4) = 13.5
  EXPECT_EQ(inside.yu[0], inside.yin[2]);
}

TEST(Grid, PairingToleranceIsOneTenthOfAGridStep) {
  // A distance of exactly 0.1 grid steps (0.25 here, exact in binary) passes.
  auto pass = testsupport::run_captured([] {
    SpectrumStorage& s = fresh({10, 12.5, 15.25, 17.5, 20}, 2.5, 10.0, 20.0, 4);
    control::lay_grid(s);
  });
  EXPECT_EQ(pass.status, -1);
  auto fail = testsupport::run_captured([] {
    SpectrumStorage& s = fresh({10, 12.5, 15.375, 17.5, 20}, 2.5, 10.0, 20.0, 4);
    control::lay_grid(s);
  });
  EXPECT_EQ(fail.status, 1);
  EXPECT_EQ(fail.out,
            "\r\n Wavenumber mismatch\r\nk=      6 xu(     3)=   15.0000  xin(     3)=   15.3750"
            "\r\nProgram Terminating\r\n\r\n");
}

TEST(Grid, OnePointShortOfTheTransformIsStillFilled) {
  // f2u/dfin rounds to k1 + 3 while the transform reads 4 points.
  SpectrumStorage& s = fresh({10, 11, 12, 13, 14, 15}, 1.0, 10.0, 12.9, 4);
  control::lay_grid(s);
  EXPECT_EQ(s.yu[3], s.yin[3]);
}

struct SelectionSetup {
  std::vector<double> xout;
  std::vector<double> tout;
};

SpectrumStorage& selection(const SelectionSetup& in, double offset) {
  SpectrumStorage& s = fresh({100, 101, 102, 103, 104, 105, 106}, 1.0, 0, 0, 4);
  for (std::size_t k = 0; k < in.xout.size(); ++k) {
    s.xout[k] = in.xout[k];
    s.yout[k] = in.tout[k];
  }
  s.plan.ne = 2 * static_cast<std::int32_t>(in.xout.size());
  s.offset = offset;
  return s;
}

control::RunParameters window(double lo, double hi) {
  control::RunParameters p;
  p.wlow = lo;
  p.whigh = hi;
  return p;
}

TEST(Selection, KeepsPointsInsideWindowAndInputLimitsIncluded) {
  SpectrumStorage& s = selection({{99, 100, 101, 102, 103, 104, 105}, {1, 0.1, 1, 0.01, 1, 1, 1}}, 0.25);
  control::select_points(window(100, 103), s, "a.spc");
  ASSERT_EQ(s.num, 4);
  const double x[] = {99.75, 100.75, 101.75, 102.75};
  const double a[] = {1.0, 0.0, 2.0, 0.0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.xout[static_cast<std::size_t>(k)], x[k]);
    EXPECT_NEAR(s.yout[static_cast<std::size_t>(k)], a[k], 1e-15);
  }
  // The input's own range limits the scan as well (xin(npts) = 106).
  SpectrumStorage& t = selection({{104, 105, 106, 107, 108}, {1, 1, 1, 1, 1}}, 0.0);
  control::select_points(window(0, 1000), t, "a.spc");
  EXPECT_EQ(t.num, 3);
}

TEST(Selection, FailuresNameTheInputFile) {
  auto outside = testsupport::run_captured([] {
    SpectrumStorage& s = selection({{100, 101, 102}, {1, 1, 1}}, 0.0);
    control::select_points(window(200, 300), s, "far.spc   ");
  });
  EXPECT_EQ(outside.status, 1);
  EXPECT_EQ(outside.out, "Fewer than two output points for far.spc: nothing written\r\n");
  auto dark = testsupport::run_captured([] {
    SpectrumStorage& s = selection({{100, 101, 102}, {1, -1e-9, 1}}, 0.5);
    control::select_points(window(0, 300), s, "dark.spc");
  });
  EXPECT_EQ(dark.status, 1);
  EXPECT_EQ(dark.out,
            "No absorbance at 100.5000 cm-1 in dark.spc: transmittance is zero or negative\r\n");
}

}  // namespace
