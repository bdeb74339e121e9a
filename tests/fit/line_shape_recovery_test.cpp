// Recovery of the line shape beyond the apodization: "measured" spectra made
// by the tool's own reduction of a Lorentzian reference with a known field
// of view or phase error (and resolution, apodization and shift), with white
// noise at a peak signal-to-noise ratio of 1000, are matched back with that
// parameter searched, and again with it held at 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "fit/match.h"
#include "synthetic.h"

namespace {

using fittest::Series;

struct Case {
  std::int32_t apodization;
  double centre;  // of the lines, cm-1: a field of view's box grows with it
  double resolution, shift;
  double fov, phase;  // the truth
  double fov_max;     // searched 0..fov_max (0: held at 0)
  double phase_max;   // searched -phase_max..phase_max (0: held at 0)
  fit::Model model = fit::Model::linear;
};

// Fields of view whose box is half a resolution to one resolution wide at
// the lines, phase errors of either sign; several apodizations, both
// models.
const Case cases[] = {
    {5, 2500.0, 0.5, 0.1, 40.0, 0.0, 80.0, 0.0},
    {1, 3000.0, 1.0, -0.15, 35.0, 0.0, 100.0, 0.0},
    {4, 2000.0, 0.5, 0.05, 0.0, 0.1, 0.0, 0.5},
    {6, 2500.0, 1.0, -0.1, 0.0, -0.2, 0.0, 0.5},
    {3, 2200.0, 0.5, 0.0, 45.0, 0.05, 90.0, 0.3, fit::Model::absorbance},
};

struct Made {
  Series reference;
  Series measured;
  double lo, hi;
};

Made make(const Case& c, std::uint64_t seed) {
  const double r = c.resolution;
  Made m;
  m.lo = c.centre - 50.0 * r;
  m.hi = c.centre + 50.0 * r;
  const double grid = r / 100.0;
  m.reference = fittest::lorentzian_reference(m.lo - 14.0 * r, m.hi + 14.0 * r, grid, 1.3 * r, seed,
                                              m.lo + 20.0 * r, m.hi - 20.0 * r);
  reduce::Settings p;
  p.resolution = r;
  p.shift = c.shift;
  p.line_shape.apodization = c.apodization;
  p.line_shape.field_of_view = c.fov;
  p.line_shape.phase = c.phase;
  p.window_low = m.lo;
  p.window_high = m.hi;
  m.measured = fittest::reduced(m.reference, p, fittest::workspace());
  double peak = 0.0;
  for (double y : m.measured.y) peak = std::max(peak, std::fabs(y));
  fittest::Uniform noise(seed * 7919 + 1000);
  for (double& y : m.measured.y) y += noise.normal() * peak / 1000.0;
  return m;
}

// The match with the case's ranges, or with every line-shape parameter held
// at 0 (`held`).
fit::MatchResult run(const Made& m, const Case& c, bool held) {
  const double r = c.resolution;
  fit::MatchOptions o;
  o.window_low = m.lo + 14.0 * r;
  o.window_high = m.hi - 14.0 * r;
  o.apodization = c.apodization;
  o.resolution_min = 0.5 * r;
  o.resolution_max = 2.0 * r;
  // No stretch in these spectra (a field of view's centre moves in
  // proportion to the wavenumber, as a stretch does: here the shape tells).
  o.fit_stretch = false;
  o.model = c.model;
  if (!held) {
    o.shape_max.field_of_view = c.fov_max;
    o.shape_min.phase = -c.phase_max;
    o.shape_max.phase = c.phase_max;
  }
  static fit::FineReduction work;
  return fit::match(m.reference.x, m.reference.y, m.reference.spacing, m.measured.x, m.measured.y,
                    o, work);
}

TEST(LineShapeRecovery, AFieldOfViewOrPhaseErrorComesBackAndFitsBetterThanNone) {
  std::uint64_t seed = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "apodization " << c.apodization << " fov " << c.fov << " phase "
                                    << c.phase);
    const Made m = make(c, ++seed);
    const fit::MatchResult searched = run(m, c, false);
    const fit::ApodizationFit& b = searched.fits[searched.best];
    ASSERT_FALSE(b.failed()) << b.failure;
    EXPECT_NEAR(b.resolution, c.resolution, 0.01 * c.resolution);
    if (c.fov_max > 0.0) {
      EXPECT_NEAR(b.line_shape.field_of_view, c.fov, 0.1 * c.fov);
      EXPECT_TRUE(std::isfinite(b.line_shape_error[0]) && b.line_shape_error[0] > 0.0);
      EXPECT_FALSE(b.line_shape_at_bound[0]);
    }
    if (c.phase_max > 0.0) {
      EXPECT_NEAR(b.line_shape.phase, c.phase, 0.1 * std::fabs(c.phase));
      EXPECT_TRUE(std::isfinite(b.line_shape_error[1]) && b.line_shape_error[1] > 0.0);
      EXPECT_FALSE(b.line_shape_at_bound[1]);
    }
    const fit::MatchResult none = run(m, c, true);
    const fit::ApodizationFit& h = none.fits[none.best];
    std::printf("apodization %d: R %.5f (%.2g) fov %.3f (%.2g) phase %+.4f (%.2g), RMS %.3e; held at 0: "
                "R %.5f RMS %.3e\n",
                c.apodization, b.resolution, b.resolution_error, b.line_shape.field_of_view,
                b.line_shape_error[0], b.line_shape.phase, b.line_shape_error[1], b.rms, h.resolution, h.rms);
    EXPECT_EQ(h.line_shape.field_of_view, 0.0);
    EXPECT_EQ(h.line_shape.phase, 0.0);
    EXPECT_LT(b.rms, h.rms);
  }
}

}  // namespace
