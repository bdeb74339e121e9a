// The reduction evaluated at chosen wavenumbers: the fine grid and its
// cubic add less than 1e-4 of the band depth to the tool's own reduction,
// for every window, across resolutions and shifts.
#include "fit/fine_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fit/uniform_cubic.h"
#include "synthetic.h"

namespace {

using fittest::Series;

TEST(FineReduction, AgreesWithTheToolsReductionWithinATenThousandthOfTheBandDepth) {
  struct Case {
    std::int32_t window;
    double resolution, shift, grid;
  };
  const Case cases[] = {
      {0, 0.5, 0.0, 0.005},  {0, 2.0, 0.3, 0.01}, {1, 1.0, -0.2, 0.005}, {2, 4.0, 0.25, 0.02},
      {3, 0.5, -0.3, 0.005}, {4, 8.0, 0.1, 0.02}, {5, 1.5, 0.3, 0.01},   {6, 3.0, -0.15, 0.01},
  };
  fit::FineReduction work;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "window " << c.window << " R " << c.resolution << " s " << c.shift);
    const double r = c.resolution;
    const double lo = 1000.0;
    const double hi = lo + 60.0 * r;
    const double start = lo - 20.0 * r + (c.window % 2 == 1 ? 0.37 * c.grid : 0.0);
    const Series ref = fittest::lorentzian_reference(start, hi + 20.0 * r, c.grid, 1.5 * r,
                                                     7 + c.window, lo - 20.0 * r, hi + 20.0 * r);
    reduce::Settings p;
    p.resolution = r;
    p.shift = c.shift;
    p.line_shape.apodization = c.window;
    p.window_low = lo;
    p.window_high = hi;
    // The fine reduction takes the reference within the band it is
    // prepared for, absorbance 0 beyond; the tool is given the same.
    const double band_lo = lo - 10.0 * r;
    const double band_hi = hi + 10.0 * r;
    Series inside = ref;
    for (std::size_t i = 0; i < inside.x.size(); ++i) {
      if (inside.x[i] < band_lo || inside.x[i] > band_hi) inside.y[i] = 0.0;
    }
    const Series tool = fittest::reduced(inside, p, fittest::workspace());

    // Evaluated at the tool's own output points, with the grid the match
    // would use for points that far apart.
    const double h = fit::output_spacing_for(tool.spacing, r);
    work.prepare(ref.x, ref.y, ref.spacing, band_lo, band_hi, h);
    const fit::UniformGrid g = work.reduce(r, c.window, h, lo - 1.0, hi + 1.0);
    ASSERT_FALSE(g.y.empty());
    const auto [mn, mx] = std::minmax_element(tool.y.begin(), tool.y.end());
    const double depth = *mx - *mn;
    double worst = 0.0;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < tool.x.size(); ++i) {
      // The tool's band ends near its window; keep clear of what wraps there.
      if (tool.x[i] < lo + 8.0 * r || tool.x[i] > hi - 8.0 * r) continue;
      const double v = fit::interpolate(g, tool.x[i] - tool.label_error - c.shift).value;
      worst = std::max(worst, std::fabs(v - tool.y[i]));
      ++compared;
    }
    EXPECT_GT(compared, 80u);
    // Reference grids that start half a step off the round numbers: the
    // tool's output wavenumbers are then off where the values belong.
    if (c.window % 2 == 1) {
      EXPECT_NE(tool.label_error, 0.0);
    }
    EXPECT_LT(worst / depth, 1e-4) << "worst " << worst << " of depth " << depth;
    RecordProperty("worst_relative", std::to_string(worst / depth));
    std::printf("window %d R %.2f s %+.2f: worst %.3g of the band depth\n", c.window, r, c.shift,
                worst / depth);
  }
}

TEST(UniformCubic, ExactForCubicsAndRefusesBeyondItsSamples) {
  std::vector<double> y;
  auto f = [](double x) { return 2.0 - x + 0.5 * x * x - 0.125 * x * x * x; };
  for (int i = 0; i < 10; ++i) y.push_back(f(1.0 + 0.5 * i));
  const fit::UniformGrid g{1.0, 0.5, y};
  for (double x : {1.5, 1.73, 3.0, 4.9, 5.0}) {
    const fit::CubicValue v = fit::interpolate(g, x);
    EXPECT_NEAR(v.value, f(x), 1e-12) << x;
    EXPECT_NEAR(v.slope, -1.0 + x - 0.375 * x * x, 1e-11) << x;
  }
  EXPECT_TRUE(std::isnan(fit::interpolate(g, 1.2).value));  // needs a sample below
  EXPECT_TRUE(std::isnan(fit::interpolate(g, 5.1).value));
}

}  // namespace
