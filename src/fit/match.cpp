/*
 * Fits one reference to a measured spectrum and judges which apodization describes it best.
 * match() checks the reference, sets up the points and ranges, prepares the caller's reduction,
 * runs the search and converts its fits, while combined_match() gathers fits already made. Both
 * end in rank_and_judge(), which needs at least one fit that did not fail. matched_model()
 * evaluates a chosen fit at other wavenumbers, taking the window from the result so that the
 * baseline coefficients keep their meaning.
 */
#include "fit/match.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "core/errors.h"
#include "core/resolution_range.h"
#include "core/fp_guard.h"
#include "fit/apodization_search.h"
#include "fit/fit_core.h"
#include "transform/apodization.h"

namespace fit {

Grade grade_of(double r_squared) {
  if (r_squared >= full_r_squared) return Grade::full;
  if (r_squared >= close_r_squared) return Grade::close;
  if (r_squared >= partial_r_squared) return Grade::partial;
  if (r_squared >= weak_r_squared) return Grade::weak;
  return Grade::none;
}

const char* grade_name(Grade g) {
  switch (g) {
    case Grade::full:
      return "full";
    case Grade::close:
      return "close";
    case Grade::partial:
      return "partial";
    case Grade::weak:
      return "weak";
    case Grade::none:
      return "none";
  }
  return "none";
}

ApodizationFit apodization_fit(const InstrumentFit& f) {
  ApodizationFit w;
  if (f.failed()) {  // no figures, only the reason
    w.apodization = f.apodization;
    w.failure = f.failure;
    return w;
  }
  static_cast<InstrumentFigures&>(w) = f;
  w.scale = f.amounts.empty() ? 1.0 : f.amounts[0];
  w.scale_error = f.amount_errors.empty() ? 0.0 : f.amount_errors[0];
  w.baseline_coefficients = f.baseline;
  w.baseline_errors = f.baseline_errors;
  // The baseline variable u is 0 at the window's centre, so the constant term alone is the
  // baseline there.
  w.baseline = f.baseline.empty() ? 0.0 : f.baseline[0];
  w.baseline_error = f.baseline_errors.empty() ? 0.0 : f.baseline_errors[0];
  return w;
}

void matched_model(std::span<const double> reference_x, std::span<const double> reference_y,
                   double reference_spacing, const MatchResult& result, const ApodizationFit& fit,
                   std::span<const double> at, std::span<double> out, FineReduction& work) {
  // Shift and stretch act only here, by choosing where on the reference's scale each point is
  // reduced.
  std::vector<double> sigma(at.size());
  for (std::size_t i = 0; i < at.size(); ++i)
    sigma[i] = reference_wavenumber(at[i], fit.shift, fit.stretch);
  const bool inside = result.model == Model::absorbance;
  // In the absorbance form the scale goes in before the reduction, because reducing a scaled
  // absorbance is not the same as scaling a reduced one. The linear form applies it to the output
  // instead.
  std::vector<double> scaled(reference_y.begin(), reference_y.end());
  if (inside)
    for (double& v : scaled) v *= fit.scale;
  reduce_at(reference_x, scaled, reference_spacing, fit.resolution, fit.line_shape, 0.0, sigma,
            out, work);
  const double centre = 0.5 * (result.window_low + result.window_high);
  const double half = 0.5 * (result.window_high - result.window_low);
  for (std::size_t i = 0; i < at.size() && i < out.size(); ++i) {
    // For a window of 1000 to 1200, a point at 1150 gives u = 0.5. Points outside the window go
    // beyond -1..1 and extrapolate the polynomial; a window of no width keeps only the constant
    // term.
    const double u = half > 0.0 ? (at[i] - centre) / half : 0.0;
    double baseline = 0.0;
    double power = 1.0;
    for (double b : fit.baseline_coefficients) {
      baseline += b * power;
      power *= u;
    }
    out[i] = (inside ? out[i] : fit.scale * out[i]) + baseline;
  }
}

namespace {

// A reference the fit can take: two points or more, evenly spaced, every
// absorbance within what a fit takes.
void check_reference(std::span<const double> reference_x, std::span<const double> reference_y,
                     double reference_spacing) {
  if (reference_x.size() < 2 || !(reference_spacing > 0.0))
    throw core::ArgumentError("The reference needs at least two evenly spaced points");
  for (std::size_t i = 0; i < reference_x.size(); ++i) {
    // The negated <= refuses NaN as well, which a plain > would let through.
    if (!(std::fabs(reference_y[i]) <= core::max_fitted_absorbance)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "The reference's absorbance at %.6g cm-1, %.6g, lies beyond the +-%.6g a fit "
                    "can take",
                    reference_x[i], reference_y[i], core::max_fitted_absorbance);
      throw core::ArgumentError(text);
    }
  }
}

// The points fitted and the ranges searched, for the measured spectrum
// against the reference: refused when the reference is flat wherever the
// search could reach.
FitSetup set_up_match(std::span<const double> reference_x, std::span<const double> reference_y,
                      double reference_spacing, std::span<const double> measured_x,
                      std::span<const double> measured_y, const MatchOptions& options) {
  const ReferenceExtent extent{reference_x.front(), reference_x.back(), reference_spacing};
  FitSetup setup =
      set_up_fit(std::span<const ReferenceExtent>(&extent, 1), measured_x, measured_y, options);
  const double r_max = setup.ranges.resolution_max;
  // The flatness test reaches past the needed range by the largest resolution searched, so
  // structure just outside still counts. The message quotes the range without that margin.
  if (!varies(reference_x, reference_y, setup.need_lo - r_max, setup.need_hi + r_max)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The reference is flat between %.6g and %.6g cm-1: nothing to match",
                  setup.need_lo, setup.need_hi);
    throw core::ArgumentError(text);
  }
  return setup;
}

// Ranks result.fits by residual (those that failed take no part; one at
// least has a fit), and gives the verdict.
void rank_and_judge(MatchResult& result) {
  // Indices are sorted rather than the fits, which stay in code order. The sort is stable, so of
  // two fits with equal rms the earlier one ranks first.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < result.fits.size(); ++i)
    if (!result.fits[i].failed()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return result.fits[a].rms < result.fits[b].rms;
  });
  result.best = order[0];
  // With a single usable fit the runner-up equals the best, which the tests below read as having
  // no rival.
  result.runner_up = order.size() > 1 ? order[1] : order[0];
  const ApodizationFit& best = result.fits[result.best];
  result.independent_points =
      independent_residuals(static_cast<std::size_t>(result.points), best.residual_correlation);
  if (result.runner_up != result.best) {
    const double ratio = result.fits[result.runner_up].rms / best.rms;
    // The sums of squares go as the rms squared, hence the factor 2. With 50 independent points,
    // an rms ratio of 1.1 gives 100 ln 1.1 = 9.5, short of the 10 needed for a clear verdict; a
    // ratio of 1.2 gives 18.2.
    result.evidence = 2.0 * result.independent_points * std::log(ratio);
  }
  // Tested first, so a wide lead over the runner-up does not rescue a low R^2. Both negated
  // comparisons send NaN to the cautious side: poor here, ambiguous below.
  if (!(best.r_squared >= poor_r_squared)) {
    result.verdict = Verdict::poor;
  } else if (result.runner_up != result.best && !(result.evidence > distinct_apodizations)) {
    result.verdict = Verdict::ambiguous;
  } else {
    result.verdict = Verdict::clear;
  }
}

}  // namespace

MatchResult combined_match(std::vector<MatchResult> parts) {
  MatchResult result;
  bool summary = false;
  std::string why;
  for (MatchResult& part : parts) {
    result.reductions += part.reductions;
    for (ApodizationFit& f : part.fits) {
      if (!f.failed() && !summary) {
        // The first part with a usable fit supplies the summary for all of them. The cast assigns
        // the base fields only, so the reductions and fits gathered so far stay.
        static_cast<SearchSummary&>(result) = part;
        summary = true;
      }
      if (f.failed()) {
        why.append(" ").append(transform::apodization_name(f.apodization)).append(": ");
        why.append(f.failure).append(";");
      }
      result.fits.push_back(std::move(f));
    }
  }
  if (!summary) {
    why = "No window could be fitted:" + why;
    // Turns the semicolon after the last reason into a full stop.
    why.back() = '.';
    throw core::ArgumentError(why);
  }
  rank_and_judge(result);
  return result;
}

MatchResult match(std::span<const double> reference_x, std::span<const double> reference_y,
                  double reference_spacing, std::span<const double> measured_x,
                  std::span<const double> measured_y, const MatchOptions& options,
                  FineReduction& work) {
  // Cuts both spans to the shorter length, since the check that follows indexes the ordinates by
  // the number of wavenumbers.
  const std::size_t nref = std::min(reference_x.size(), reference_y.size());
  const std::span<const double> ref_x = reference_x.first(nref);
  const std::span<const double> ref_y = reference_y.first(nref);
  check_reference(ref_x, ref_y, reference_spacing);
  const FitSetup setup =
      set_up_match(ref_x, ref_y, reference_spacing, measured_x, measured_y, options);
  MatchResult result;
  static_cast<SearchSummary&>(result) = summary_of(setup, options.model);
  work.prepare(ref_x, ref_y, reference_spacing, setup.band_lo, setup.band_hi, setup.finest_spacing,
               setup.ranges.start_shape(0).field_of_view);
  FineReduction* const prepared[] = {&work};
  const ReferenceSpectrum reference{ref_x, ref_y, reference_spacing};
  FineReduction mixture;
  const ApodizationSearch search = search_apodizations(
      prepared, std::span<const ReferenceSpectrum>(&reference, 1), setup, options, mixture);
  result.reductions = search.reductions;
  for (const InstrumentFit& f : search.fits) result.fits.push_back(apodization_fit(f));
  // Comparisons with the NaN of a failed trial leave the invalid flag
  // raised; the reductions that follow test the flags afresh.
  core::fpclear();
  rank_and_judge(result);
  return result;
}

}  // namespace fit
