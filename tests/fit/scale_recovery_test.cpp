// Recovery of a measured wavenumber scale x = (1 + stretch) * sigma + shift:
// "measured" spectra made by evaluating a reference's reduction at the
// sigma each measured x stands for, with noise at a peak signal-to-noise
// ratio of 1000, are matched back with the stretch and shift free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fit/match.h"
#include "synthetic.h"

namespace {

using fittest::Series;

struct Scale {
  std::int32_t window;
  double resolution, shift, stretch;
};

struct Made {
  Series reference;
  std::vector<double> x, y;
};

// Lines from 1000 to 1600 cm-1 on a reference every 0.02 cm-1; measured
// points every 0.4 R over 1030..1570 cm-1.
Made make(const Scale& t, std::uint64_t seed) {
  const double r = t.resolution;
  Made m;
  m.reference = fittest::lorentzian_reference(960.0, 1640.0, 0.02, 1.3 * r, seed, 1000.0, 1600.0);
  std::vector<double> sigma;
  for (double x = 1030.0; x < 1570.0; x += 0.4 * r) {
    m.x.push_back(x);
    sigma.push_back((x - t.shift) / (1.0 + t.stretch));
  }
  m.y.assign(m.x.size(), 0.0);
  fit::FineReduction truth;
  fit::reduce_at(m.reference.x, m.reference.y, m.reference.spacing, r, t.window, 0.0, sigma, m.y,
                 truth);
  double peak = 0.0;
  for (double v : m.y) peak = std::max(peak, std::fabs(v));
  fittest::Uniform noise(seed);
  for (double& v : m.y) v += 0.01 + noise.normal() * peak / 1000.0;
  return m;
}

fit::MatchResult run(const Made& m, const Scale& t, double max_shift, double top = 2.0) {
  fit::MatchOptions o;
  o.apodization = t.window;
  o.resolution_min = 0.5 * t.resolution;
  o.resolution_max = top * t.resolution;
  // At a scale of 1 both forms of the model agree: the faster one.
  o.model = fit::Model::linear;
  o.max_shift = max_shift;
  fit::FineReduction work;
  return fit::match(m.reference.x, m.reference.y, m.reference.spacing, m.x, m.y, o, work);
}

TEST(ScaleRecovery, StretchAndShiftComeBackAtPeakSignalToNoise1000) {
  const Scale cases[] = {
      {5, 1.0, 3.0, 3e-3},   {4, 2.0, -3.0, -3e-3}, {2, 1.5, 0.4, 1e-3},
      {6, 1.0, -1.2, -2e-3}, {1, 2.0, 0.0, 0.0},
  };
  std::uint64_t seed = 40;
  for (const Scale& t : cases) {
    SCOPED_TRACE(testing::Message() << "window " << t.window << " shift " << t.shift << " stretch "
                                    << t.stretch);
    const Made m = make(t, ++seed);
    // The shift range bounds the shift at the window's centre, 1300 cm-1,
    // where these scales lie up to 6.9 cm-1 off.
    const fit::MatchResult res = run(m, t, 8.0);
    const fit::ApodizationFit& b = res.fits[res.best];
    EXPECT_NEAR(b.stretch, t.stretch, 5e-5);
    EXPECT_NEAR(b.shift, t.shift, 0.02 * t.resolution);
    EXPECT_NEAR(b.centre_shift, t.shift + t.stretch * res.centre(), 0.01 * t.resolution);
    EXPECT_NEAR(b.centre_shift, b.shift + b.stretch * res.centre(), 1e-9);
    EXPECT_TRUE(std::isfinite(b.centre_shift_error) && b.centre_shift_error > 0.0);
    // At the centre the two are nearly independent: its error is far below
    // the shift's at 0 cm-1 wherever a stretch is fitted.
    EXPECT_LT(b.centre_shift_error, 0.2 * b.shift_error);
    EXPECT_NEAR(b.resolution, t.resolution, 0.01 * t.resolution);
    EXPECT_FALSE(b.shift_at_bound || b.stretch_at_bound || b.resolution_at_bound);
    EXPECT_TRUE(std::isfinite(b.stretch_error) && b.stretch_error > 0.0);
    std::printf("stretch %+.1e shift %+.2f: stretch %+.6e (%.1e) shift %+.4f (%.2g) R %.4f\n",
                t.stretch, t.shift, b.stretch, b.stretch_error, b.shift, b.shift_error,
                b.resolution);
  }
}

TEST(ScaleRecovery, ValuesBeyondTheRangesSearchedAreReportedAtTheirBounds) {
  const Scale t{5, 1.0, 2.0, 0.0};
  const Made m = make(t, 7);
  const fit::MatchResult res = run(m, t, 1.0);
  const fit::ApodizationFit& b = res.fits[res.best];
  EXPECT_TRUE(b.shift_at_bound);
  EXPECT_NEAR(std::fabs(b.centre_shift), 1.0, 1e-9);
  // Within range the same spectrum is not at its bound.
  const fit::MatchResult wide = run(m, t, 3.0);
  const fit::ApodizationFit& free = wide.fits[0];
  EXPECT_FALSE(free.shift_at_bound);
  EXPECT_NEAR(free.centre_shift, 2.0, 0.02);
  // A resolution range that ends below the truth: the fit sits on its top.
  const fit::MatchResult low = run(m, t, 3.0, 0.8);
  const fit::ApodizationFit& capped = low.fits[0];
  EXPECT_TRUE(capped.resolution_at_bound);
  EXPECT_NEAR(capped.resolution, 0.8, 0.01);
  // A stretch range that ends below the truth.
  const Scale stretched{5, 1.0, 0.0, 2e-3};
  const Made s = make(stretched, 8);
  fit::MatchOptions o;
  o.apodization = 5;
  o.resolution_min = 0.5;
  o.resolution_max = 2.0;
  o.stretch_min = -1e-3;
  o.stretch_max = 1e-3;
  o.model = fit::Model::linear;
  fit::FineReduction work;
  const fit::MatchResult narrow =
      fit::match(s.reference.x, s.reference.y, s.reference.spacing, s.x, s.y, o, work);
  const fit::ApodizationFit& short_range = narrow.fits[0];
  EXPECT_TRUE(short_range.stretch_at_bound);
  EXPECT_NEAR(short_range.stretch, 1e-3, 1e-6);
}

}  // namespace
