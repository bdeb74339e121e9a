// The default search finds the truth wherever it lies inside the ranges:
// lines near 3000 cm-1, thousands of cm-1 from where the shift is defined,
// with and without a stretch, random lines and a regular comb of equal
// lines (whose neighbours offer a shift one spacing away almost as good as
// the truth), matched with every option at its default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fit/match.h"
#include "synthetic.h"

namespace {

using fittest::Series;

// Equal Lorentzian lines (peak 0.4, half width 0.03 cm-1) every `gap` cm-1
// from lo to hi, on a grid every `spacing` cm-1 from from to to.
Series comb(double from, double to, double spacing, double lo, double hi, double gap) {
  Series s;
  s.spacing = spacing;
  const auto n = static_cast<std::size_t>(std::floor((to - from) / spacing)) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = from + static_cast<double>(i) * spacing;
    double a = 0.0;
    for (double c = lo; c <= hi; c += gap) {
      const double d = (x - c) / 0.03;
      a += 0.4 / (1.0 + d * d);
    }
    s.x.push_back(x);
    s.y.push_back(a);
  }
  return s;
}

struct Case {
  const char* name;
  bool regular;
  double centre_shift;  // cm-1, at 3000 cm-1
  double stretch;
};

TEST(DefaultSearch, FindsTheTruthInsideTheRangesWithAndWithoutAStretch) {
  // Norton-Beer medium at 0.25 cm-1, measured every 0.1 cm-1 from 2950 to
  // 3050 cm-1: the defaults search 0.2 to 3.2 cm-1, centre shifts within
  // +-0.8 cm-1 and stretches within +-5e-3.
  const double resolution = 0.25;
  const std::int32_t window = 5;
  const Case cases[] = {
      {"random lines", false, 0.13, 0.0},
      {"random lines, stretched", false, -0.21, 3e-4},
      {"comb", true, 0.37, 0.0},
      {"comb, stretched", true, -0.29, -4e-4},
  };
  std::uint64_t seed = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Series reference =
        c.regular ? comb(2900.0, 3100.0, 0.005, 2960.0, 3040.0, 0.9)
                  : fittest::lorentzian_reference(2900.0, 3100.0, 0.005, 1.0, ++seed, 2960.0,
                                                  3040.0);
    // x - 3000 = (1 + e) (sigma - 3000) + t.
    std::vector<double> x, sigma;
    for (double v = 2950.03; v < 3050.0; v += 0.1) {
      x.push_back(v);
      sigma.push_back(3000.0 + (v - 3000.0 - c.centre_shift) / (1.0 + c.stretch));
    }
    std::vector<double> y(x.size());
    fit::FineReduction truth;
    fit::reduce_at(reference.x, reference.y, reference.spacing, resolution, window, 0.0, sigma, y,
                   truth);
    double peak = 0.0;
    for (double v : y) peak = std::max(peak, std::fabs(v));
    fittest::Uniform noise(seed * 31 + 7);
    for (double& v : y) v += noise.normal() * peak / 1000.0;

    fit::FineReduction work;
    const fit::MatchResult r =
        fit::match(reference.x, reference.y, reference.spacing, x, y, fit::MatchOptions{}, work);
    const fit::ApodizationFit& b = r.fits[r.best];
    const double made_centre_shift = c.centre_shift + c.stretch * (r.centre() - 3000.0);
    EXPECT_EQ(b.apodization, window);
    EXPECT_NEAR(b.resolution, resolution, 0.01 * resolution);
    EXPECT_NEAR(b.centre_shift, made_centre_shift, 0.02 * resolution);
    EXPECT_NEAR(b.stretch, c.stretch, 2e-5);
    EXPECT_NEAR(b.shift, c.centre_shift - c.stretch * 3000.0, 0.1);
    EXPECT_GT(b.r_squared, 0.9999);
    EXPECT_FALSE(b.resolution_at_bound || b.shift_at_bound || b.stretch_at_bound);
    std::printf("%-24s R %.5f centre shift %+.4f (%.1e) stretch %+.3e (%.1e) shift %+.4f R2 %.6f\n",
                c.name, b.resolution, b.centre_shift, b.centre_shift_error, b.stretch,
                b.stretch_error, b.shift, b.r_squared);
  }
}

}  // namespace
