// The absorbance model's refinement when a derivative's reduction fails:
// the resolution's derivative reduces at a slightly coarser resolution, on a
// grid whose spacing may have doubled, so that the grid, cut at the end of
// the transformed band, no longer reaches the highest fitted point. The
// errors that derivative touches are then undetermined (NaN), the fit
// itself stands.
#include "fit/absorbance_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fit/uniform_cubic.h"
#include "synthetic.h"
#include "transform/apodization.h"

namespace {

constexpr std::int32_t apodization = static_cast<std::int32_t>(transform::ApodizationKind::hamming);
constexpr double band_lo = 1000.0;
constexpr double band_hi = 1300.0;
// The reference wavenumbers a trial may ask for: past the band's top, so
// that the band's end bounds the grid.
constexpr double need_lo = 1050.0;
constexpr double need_hi = 1350.0;
constexpr double point_spacing = 0.8;
// As in the refinement: its resolution derivative's relative step.
constexpr double derivative_step = 1e-3;

struct DerivativeCase {
  fittest::Series reference;
  double resolution = 0.0;
  double finest = 0.0;
  double top = 0.0;  // a wavenumber the grid at `resolution` reaches, the coarser one not
  fit::FittedPoints points;
};

// A resolution from 1.5 cm-1 up whose derivative's grid is twice as coarse, and
// measured points from 1100 cm-1 up to `top` (with `top` itself when
// `with_top`): the reduction of the reference at that resolution.
std::optional<DerivativeCase> make_case(bool with_top) {
  DerivativeCase s;
  s.reference = fittest::lorentzian_reference(980.0, 1420.0, 0.02, 2.6, 7, 1000.0, 1400.0);
  s.finest = fit::output_spacing_for(point_spacing, 1.5) / 4.0;
  fit::FineReduction probe;
  probe.prepare(s.reference.x, s.reference.y, s.reference.spacing, band_lo, band_hi, s.finest);
  for (double r = 1.5; r < 3.0 && s.resolution == 0.0; r *= 1.0 + 0.5 * derivative_step) {
    const double moved = r + derivative_step * r;
    const fit::UniformGrid at = probe.reduce(r, apodization, fit::output_spacing_for(point_spacing, r), need_lo, need_hi);
    const double at_step = at.step;
    const fit::UniformGrid coarser =
        probe.reduce(moved, apodization, fit::output_spacing_for(point_spacing, moved), need_lo, need_hi);
    if (coarser.step <= at_step) continue;
    s.resolution = r;
    // The grid at r, again (the probe's storage holds the last grid only).
    const fit::UniformGrid grid =
        probe.reduce(r, apodization, fit::output_spacing_for(point_spacing, r), need_lo, need_hi);
    for (double x = need_hi; x > band_lo; x -= 0.001) {
      if (fit::interpolable(grid, x)) {
        s.top = x;
        break;
      }
    }
    for (double x = 1100.0; x < s.top - point_spacing; x += point_spacing) s.points.x.push_back(x);
    if (with_top) s.points.x.push_back(s.top);
    // With a little ripple, so that the residual has a size.
    for (double x : s.points.x)
      s.points.y.push_back(fit::interpolate_value(grid, x) + 1e-4 * std::sin(1.7 * static_cast<double>(s.points.y.size())));
  }
  if (s.resolution == 0.0 || s.top == 0.0) return std::nullopt;
  s.points.spacing = point_spacing;
  return s;
}

fit::InstrumentFit refined(const DerivativeCase& s) {
  const fit::ReferenceSpectrum reference{s.reference.x, s.reference.y, s.reference.spacing};
  fit::CommonGrid grid(std::span(&reference, 1));
  fit::InstrumentRanges ranges;
  ranges.resolution_min = s.resolution;  // held: its derivative is still taken
  ranges.resolution_max = s.resolution;
  ranges.baseline_degree = 0;
  fit::InstrumentFit fit;
  fit.apodization = apodization;
  fit.resolution = s.resolution;
  fit.amounts = {0.9};
  fit.baseline = {0.0};
  fit::FineReduction work;
  fit::refine_in_absorbance(grid, s.points, ranges, band_lo, band_hi, s.finest, need_lo, need_hi, fit, work);
  return fit;
}

TEST(AbsorbanceModel, AFailedDerivativeLeavesItsErrorsUndetermined) {
  const std::optional<DerivativeCase> with_top = make_case(true);
  ASSERT_TRUE(with_top.has_value()) << "no resolution whose derivative's grid is coarser";
  // The top point is out of the coarser grid's reach.
  fit::FineReduction probe;
  probe.prepare(with_top->reference.x, with_top->reference.y, with_top->reference.spacing, band_lo, band_hi,
                with_top->finest);
  const double moved = with_top->resolution * (1.0 + derivative_step);
  ASSERT_FALSE(fit::interpolable(
      probe.reduce(moved, apodization, fit::output_spacing_for(point_spacing, moved), need_lo, need_hi),
      with_top->top));

  const fit::InstrumentFit f = refined(*with_top);
  ASSERT_FALSE(f.failed()) << f.failure;
  EXPECT_NEAR(f.amounts[0], 1.0, 1e-3);
  EXPECT_TRUE(std::isnan(f.resolution_error));

  // Without that point every derivative is taken: the errors are numbers.
  const fit::InstrumentFit g = refined(*make_case(false));
  ASSERT_FALSE(g.failed()) << g.failure;
  EXPECT_NEAR(g.amounts[0], 1.0, 1e-3);
  EXPECT_TRUE(std::isfinite(g.resolution_error) && g.resolution_error > 0.0);
  EXPECT_TRUE(std::isfinite(g.amount_errors[0]) && g.amount_errors[0] > 0.0);
}

}  // namespace
