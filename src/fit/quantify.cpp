/*
 * Finds how much of several references a measured spectrum holds, fitting them together with one
 * instrument. quantify() checks the references, sets up the points, prepares one reduction per
 * reference, searches the apodizations and keeps the best fit, from which the shares, the model
 * and the residual at the points are worked out. The work object lends its prepared reductions and
 * its mixture scratch to these steps in turn, so two calls must not share one at the same time.
 */
#include "fit/quantify.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "fit/apodization_search.h"
#include "fit/uniform_cubic.h"
#include "transform/apodization.h"

namespace fit {

namespace {

// Each reference's share at the points for the fitted instrument: in the
// linear form its amount times its reduction; in the absorbance form the
// reduction of that reference alone at its amount.
void shares_at(std::span<const ReferenceSpectrum> references, const FitSetup& setup,
               const InstrumentFit& f, Model model, QuantifyResult& out, QuantifyWork& work) {
  const FittedPoints& p = setup.points;
  const std::size_t n = p.x.size();
  out.shares.assign(references.size(), std::vector<double>(n, 0.0));
  std::vector<double> sigma(n);
  // One shift and stretch hold for all the references, so these wavenumbers are computed once and
  // used for each.
  for (std::size_t i = 0; i < n; ++i) sigma[i] = reference_wavenumber(p.x[i], f.shift, f.stretch);
  for (std::size_t j = 0; j < references.size(); ++j) {
    std::vector<double> y(references[j].y.begin(), references[j].y.end());
    const double amount = f.amounts[j];
    if (model == Model::absorbance)
      for (double& v : y) v *= amount;
    reduce_at(references[j].x, y, references[j].spacing, f.resolution, f.line_shape, 0.0, sigma,
              out.shares[j], work.mixture);
    if (model == Model::linear)
      for (double& v : out.shares[j]) v *= amount;
  }
}

// Whether reference `b` is reference `a` or a multiple of it: the same
// wavenumbers and proportional ordinates (Cauchy-Schwarz with equality).
bool same_shape(const ReferenceSpectrum& a, const ReferenceSpectrum& b) {
  // The lengths are compared first because the loops below index b by the size of a.
  if (a.x.size() != b.x.size() || a.y.size() != b.y.size() || a.spacing != b.spacing) return false;
  if (!std::equal(a.x.begin(), a.x.end(), b.x.begin())) return false;
  double aa = 0.0, bb = 0.0, ab = 0.0;
  for (std::size_t i = 0; i < a.y.size(); ++i) {
    aa += a.y[i] * a.y[i];
    bb += b.y[i] * b.y[i];
    ab += a.y[i] * b.y[i];
  }
  // For a = (1, 2) and b = (2, 4), aa = 5, bb = 20 and ab = 10, so 100 >= 100 holds; with b = (2,
  // 5), 144 falls short of 145. Squaring ab accepts negative multiples too. An all-zero reference
  // is no match here.
  return aa > 0.0 && bb > 0.0 && ab * ab >= (1.0 - 1e-12) * aa * bb;
}

// Refuses references that repeat one another: their amounts cannot be told
// apart, and the fit would share the amount between them at random.
void refuse_repeated_references(std::span<const ReferenceSpectrum> references) {
  for (std::size_t j = 0; j < references.size(); ++j) {
    std::vector<std::size_t> same{j};
    for (std::size_t k = j + 1; k < references.size(); ++k) {
      if (same_shape(references[j], references[k])) same.push_back(k);
    }
    if (same.size() == 1) continue;
    std::string names;
    // Names the whole group in one message, counting from 1: indices 0, 2 and 3 read "1, 3 and 4".
    for (std::size_t i = 0; i < same.size(); ++i) {
      if (i > 0) names += i + 1 == same.size() ? " and " : ", ";
      names += std::to_string(same[i] + 1);
    }
    throw core::ArgumentError("References " + names +
                              " are the same spectrum (or multiples of one another): they are "
                              "linearly dependent and their amounts cannot be told apart; give "
                              "each reference once");
  }
}

// The references checked and prepared for the fitted band; the setup's
// refusals first.
std::vector<FineReduction*> prepare_references(std::span<const ReferenceSpectrum> references,
                                               const FitSetup& setup, QuantifyWork& work) {
  // The margin of the largest resolution lets structure just outside the needed range count as
  // something to quantify.
  const double r_max = setup.ranges.resolution_max;
  for (std::size_t j = 0; j < references.size(); ++j) {
    if (!varies(references[j].x, references[j].y, setup.need_lo - r_max, setup.need_hi + r_max)) {
      throw core::ArgumentError("Reference " + std::to_string(j + 1) +
                                " is flat over the window fitted: nothing to quantify with it");
    }
  }
  // The store only grows, so a later call with fewer references leaves the surplus unused. Each
  // reduction has its own allocation, so the pointers collected below do not depend on where the
  // vector keeps its elements.
  while (work.references.size() < references.size())
    work.references.push_back(std::make_unique<FineReduction>());
  std::vector<FineReduction*> prepared;
  for (std::size_t j = 0; j < references.size(); ++j) {
    const ReferenceSpectrum& r = references[j];
    work.references[j]->prepare(r.x, r.y, r.spacing, setup.band_lo, setup.band_hi,
                                setup.finest_spacing, setup.ranges.start_shape(0).field_of_view);
    prepared.push_back(work.references[j].get());
  }
  return prepared;
}

// The model, its parts and the residual at the points, for the best fit.
void model_at_points(std::span<const ReferenceSpectrum> references, const FitSetup& setup, Model model,
                     QuantifyResult& result, QuantifyWork& work) {
  const InstrumentFit& best = result.fit;
  result.x = setup.points.x;
  result.measured = setup.points.y;
  // Has to come before the mixture is formed: the linear branch below adds up these shares.
  shares_at(references, setup, best, model, result, work);
  const std::size_t n = result.x.size();
  result.fitted.assign(n, 0.0);
  result.residual.assign(n, 0.0);
  std::vector<double> mixture(n, 0.0);
  if (model == Model::absorbance) {
    // In the absorbance form the references are summed at their amounts and reduced as one
    // spectrum. The shares, each reduced alone, need not add up to this mixture.
    CommonGrid grid(references);
    const std::vector<double>& mix = grid.mixture(best.amounts);
    std::vector<double> sigma(n);
    for (std::size_t i = 0; i < n; ++i)
      sigma[i] = reference_wavenumber(result.x[i], best.shift, best.stretch);
    reduce_at(grid.x(), mix, grid.spacing(), best.resolution, best.line_shape, 0.0, sigma, mixture,
              work.mixture);
  } else {
    for (const auto& s : result.shares)
      for (std::size_t i = 0; i < n; ++i) mixture[i] += s[i];
  }
  // The baseline coefficients belong to powers of u, which runs from -1 at the first fitted point
  // to 1 at the last, so the ends must be those of the fitted points. Without any width u is 0 and
  // only the constant term is left.
  const double centre = 0.5 * (result.x.front() + result.x.back());
  const double half = 0.5 * (result.x.back() - result.x.front());
  for (std::size_t i = 0; i < n; ++i) {
    const double u = half > 0.0 ? (result.x[i] - centre) / half : 0.0;
    double b = 0.0, power = 1.0;
    for (double c : best.baseline) {
      b += c * power;
      power *= u;
    }
    result.fitted[i] = mixture[i] + b;
    result.residual[i] = result.measured[i] - result.fitted[i];
  }
}

}  // namespace

QuantifyResult quantify(std::span<const ReferenceSpectrum> references,
                        std::span<const double> measured_x, std::span<const double> measured_y,
                        const FitOptions& options, QuantifyWork& work) {
  std::vector<ReferenceExtent> extents;
  for (const ReferenceSpectrum& r : references) {
    const std::size_t n = std::min(r.x.size(), r.y.size());
    if (n < 2 || !(r.spacing > 0.0))
      throw core::ArgumentError("Each reference needs at least two evenly spaced points");
    // The extent ends at the last point that has both a wavenumber and an ordinate.
    extents.push_back({r.x[0], r.x[n - 1], r.spacing});
  }
  refuse_repeated_references(references);
  const FitSetup setup = set_up_fit(extents, measured_x, measured_y, options);
  const std::vector<FineReduction*> prepared = prepare_references(references, setup, work);

  QuantifyResult result;
  static_cast<SearchSummary&>(result) = summary_of(setup, options.model);
  ApodizationSearch search =
      search_apodizations(prepared, references, setup, options, work.mixture);
  // Both lists get one entry per trial, so they share an index; a failed trial shows as NaN. This
  // runs before the best fit is moved out of the search below.
  for (const InstrumentFit& f : search.fits) {
    result.apodizations_tried.push_back(f.apodization);
    result.apodization_rms.push_back(f.failed() ? std::numeric_limits<double>::quiet_NaN() : f.rms);
  }
  result.fit = std::move(search.fits[best_fit(search.fits)]);
  // Comparisons with the NaN of a failed trial can leave the invalid flag raised, so the flags are
  // cleared before the reductions that model_at_points() makes.
  core::fpclear();
  model_at_points(references, setup, options.model, result, work);
  return result;
}

}  // namespace fit
