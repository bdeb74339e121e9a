// Which resolution, apodization and wavenumber scale make a reference look
// like a measured spectrum: the instrument of instrument_fit.h with one
// reference, whose amount is the scale, fitted for each apodization tried,
// and a verdict on which apodization it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/fine_reduction.h"
#include "fit/fit_setup.h"

namespace fit {

using MatchOptions = FitOptions;

// The best fit with one apodization. Standard errors come from the
// Jacobian at the optimum, scaled by the residual variance; an error that
// cannot be determined is NaN, one of a held parameter 0.
struct ApodizationFit : InstrumentFigures {
  double scale = 1.0;     // times the reference's absorbance
  double baseline = 0.0;  // absorbance at the centre of the wavenumbers fitted
  double scale_error = 0.0;
  double baseline_error = 0.0;
  // The baseline polynomial's coefficients of u^0 .. u^degree, u running
  // from -1 to 1 across the fitted points, and their errors.
  std::vector<double> baseline_coefficients;
  std::vector<double> baseline_errors;
};

enum class Verdict {
  clear,      // one apodization fits best, beyond what the noise allows
  ambiguous,  // the best two apodizations cannot be told apart
  poor,       // even the best fit explains too little (R^2 below poor_r_squared)
};

// How far the reference explains the measured spectrum, graded by the best
// fit's R^2. The bounds are set on real pairs: the right reference reaches
// 0.89 to 0.98 under a baseline step, a digitising seam or noise, a wrong
// reference 0.78 at the most and an absent molecule 0.67.
enum class Grade {
  none,     // the reference does not describe the spectrum
  weak,     // a resemblance too weak to claim the substance
  partial,  // likely the substance, with something the model lacks
  close,    // the substance, with a small misfit
  full,     // the reference explains the spectrum
};
inline constexpr double weak_r_squared = 0.5;
inline constexpr double partial_r_squared = 0.85;
inline constexpr double close_r_squared = 0.95;
inline constexpr double full_r_squared = 0.99;
Grade grade_of(double r_squared);
// The grade's name: none, weak, partial, close, full.
const char* grade_name(Grade g);

// Below this R^2 (a weak resemblance or none) no apodization is claimed.
inline constexpr double poor_r_squared = partial_r_squared;
// The runner-up is ruled out when n_eff ln(SS2/SS1), the likelihood-ratio
// (Akaike) difference of two fits with as many parameters, exceeds this.
// n_eff counts the independent residuals: n (1 - rho) / (1 + rho) for a
// lag-one correlation rho of the best fit's residuals, so that a misfit
// spanning many points does not count as many independent observations.
inline constexpr double distinct_apodizations = 10.0;

// What was searched (the summary's fields: points, window_low, ...), and
// what was found.
struct MatchResult : SearchSummary {
  std::vector<ApodizationFit> fits;  // one per apodization tried, in code order
  std::size_t best = 0;              // index into fits (one that has a fit)
  std::size_t runner_up = 0;         // == best when only one has a fit
  Verdict verdict = Verdict::clear;
  double evidence = 0.0;             // n_eff ln(SS runner-up / SS best)
  double independent_points = 0.0;  // n_eff of the verdict (lag-one, above)
  std::int32_t reductions = 0;       // backward transforms made
};

// Matches the reference (ascending, evenly `reference_spacing` apart,
// absorbance) to the measured spectrum (wavenumbers in either order,
// absorbance). Bad input (no overlap, a measured spectrum coarser than the
// resolution range allows, nothing to fit) throws core::ArgumentError with a
// sentence saying what is wrong; so does a match in which no apodization
// could be fitted, naming each one's reason.
MatchResult match(std::span<const double> reference_x, std::span<const double> reference_y,
                  double reference_spacing, std::span<const double> measured_x,
                  std::span<const double> measured_y, const MatchOptions& options,
                  FineReduction& work);

// Combines matches of one reference made with one apodization each (the
// options otherwise the same, in code order) into the match with all of
// them, as match() makes it: ranked and judged. A part that could not be
// fitted holds one failed fit with its apodization and reason; when every
// part failed, throws core::ArgumentError naming each one's reason.
MatchResult combined_match(std::vector<MatchResult> parts);

// The model of `fit` (one of result's fits) at the wavenumbers `at`
// (cm-1, any order) into `out`: the reduction at the reference wavenumber
// each stands for of the scaled reference (of the reference, then scaled, in
// the linear form), plus the baseline polynomial over the wavenumbers fitted.
// Prepares `work` anew; throws as reduce_at() does.
void matched_model(std::span<const double> reference_x, std::span<const double> reference_y,
                   double reference_spacing, const MatchResult& result, const ApodizationFit& fit,
                   std::span<const double> at, std::span<double> out, FineReduction& work);

// The apodization fit of an instrument fitted with one reference.
ApodizationFit apodization_fit(const InstrumentFit& fit);

}  // namespace fit
