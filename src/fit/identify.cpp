#include "fit/identify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "core/resolution_range.h"
#include "core/task_threads.h"
#include "fit/apodization_search.h"
#include "fit/fit_core.h"
#include "fit/least_squares.h"
#include "transform/apodization.h"

namespace fit {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A reference's column is fitted only where the reduction reaches well
// inside it: as far from its ends as the fit's setup keeps its points.
constexpr double edge_resolutions = 2.0;
// A reference that covers less than this share of the instrument's points
// is not ranked: its R^2 would speak of another window.
constexpr double least_coverage = 0.5;

// The fit of columns (one per reference, each a value per point) and the
// baseline of `degree` to the points, in the linear form, with the
// residual's figures and the honest standard errors of every fit.
InstrumentFit linear_fit(std::span<const std::span<const double>> references,
                         const FittedPoints& points, std::int32_t degree, LeastSquaresWork& work) {
  const std::vector<std::vector<double>> baseline = baseline_columns(points, degree);
  std::vector<std::span<const double>> columns(references.begin(), references.end());
  for (const std::vector<double>& b : baseline) columns.emplace_back(b);
  std::vector<double> c;
  const double ss = least_squares(columns, points.y, c, work);
  InstrumentFit f;
  f.amounts.assign(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(references.size()));
  f.baseline.assign(c.begin() + static_cast<std::ptrdiff_t>(references.size()), c.end());
  std::vector<double> residual(points.y);
  for (std::size_t k = 0; k < columns.size(); ++k)
    for (std::size_t i = 0; i < residual.size(); ++i) residual[i] -= c[k] * columns[k][i];
  describe_residual(points.y, residual, f);
  f.sum_squares = ss;
  JacobianColumns j;
  j.amounts.assign(references.begin(), references.end());
  for (const std::vector<double>& b : baseline) j.baseline.emplace_back(b);
  assign_standard_errors(j, ss, 0.0, f);
  return f;
}

std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", 100.0 * share);
  return text;
}

// The extent of a reference as the setup sees it.
ReferenceExtent extent_of(const ReferenceSpectrum& r) {
  return {r.x.front(), r.x.back(), r.spacing};
}

// A reference the fit can take: evenly spaced points, absorbances within
// what a fit takes; the reason it cannot otherwise.
std::string unfit_reference(const ReferenceSpectrum& r) {
  if (r.x.size() < 2 || r.y.size() != r.x.size() || !(r.spacing > 0.0))
    return "it needs at least two evenly spaced points";
  for (double v : r.y)
    if (!(std::fabs(v) <= core::max_fitted_absorbance))
      return "an absorbance lies beyond what a fit can take";
  return {};
}

// The reduction of library reference `index` at `at`, as reduce_at()
// makes it, or as `kept` holds it from an earlier search.
void reduce_kept(const ReferenceSpectrum& r, std::size_t index, double resolution,
                 const transform::LineShapeModel& model, std::span<const double> at,
                 std::vector<double>& out, FineReduction& work, KeptReductions* kept) {
  const std::uint64_t key = kept != nullptr ? reduction_key(resolution, model, at) : 0;
  if (kept != nullptr && kept->find(index, key, out) && out.size() == at.size()) return;
  out.assign(at.size(), 0.0);
  reduce_at(r.x, r.y, r.spacing, resolution, model, 0.0, at, out, work);
  if (kept != nullptr) kept->keep(index, key, out);
}

// Storage each thread keeps.
struct ThreadWork {
  FineReduction reduction;
  LeastSquaresWork squares;
};

// The screening of one reference: its R^2 at the nominal instrument over
// the points its own setup chooses; the reason when it cannot be fitted.
Candidate screen(const ReferenceSpectrum& r, std::size_t index, std::span<const double> mx,
                 std::span<const double> my, const FitOptions& options, ThreadWork& work,
                 KeptReductions* kept) {
  Candidate c;
  c.reference = index;
  c.failure = unfit_reference(r);
  if (c.failed()) return c;
  try {
    const ReferenceExtent extent = extent_of(r);
    const FitSetup setup = set_up_fit(std::span<const ReferenceExtent>(&extent, 1), mx, my, options);
    const double r_max = setup.ranges.resolution_max;
    if (!varies(r.x, r.y, setup.need_lo - r_max, setup.need_hi + r_max)) {
      c.failure = "it is flat where the measurement is fitted";
      return c;
    }
    const double nominal = std::sqrt(setup.ranges.resolution_min * r_max);
    transform::LineShapeModel model;
    model.apodization = options.apodization >= 0 ? options.apodization : screening_apodization;
    std::vector<double> column(setup.points.x.size());
    reduce_kept(r, index, nominal, model, setup.points.x, column, work.reduction, kept);
    const std::span<const double> one[] = {column};
    const InstrumentFit f = linear_fit(one, setup.points, options.baseline_degree, work.squares);
    c.screening_r_squared = std::isfinite(f.r_squared) ? f.r_squared : -1.0;
    core::fpclear();
  } catch (const core::Error& e) {
    c.failure = e.what();
  }
  return c;
}

// The apodization codes the options ask for: one, or every one.
std::vector<std::int32_t> apodizations_asked(const FitOptions& options) {
  if (options.apodization >= 0) return {options.apodization};
  std::vector<std::int32_t> codes;
  for (std::int32_t a = 0; a < transform::apodization_count; ++a) codes.push_back(a);
  return codes;
}

// The match of reference `r` with every apodization the options ask for,
// one apodization a task.
MatchResult match_on_threads(const ReferenceSpectrum& r, std::span<const double> mx,
                             std::span<const double> my, const FitOptions& options, int threads) {
  const std::vector<std::int32_t> codes = apodizations_asked(options);
  std::vector<MatchResult> parts(codes.size());
  core::run_tasks(codes.size(), core::task_thread_count(threads, codes.size()),
                  [&](std::size_t i, int) {
                    FitOptions one = options;
                    one.apodization = codes[i];
                    FineReduction work;
                    try {
                      parts[i] = match(r.x, r.y, r.spacing, mx, my, one, work);
                    } catch (const core::ArgumentError& e) {
                      // This apodization alone could not be fitted: a part
                      // with its reason, as match() keeps it.
                      ApodizationFit failed;
                      failed.apodization = codes[i];
                      failed.failure = e.what();
                      parts[i].fits.push_back(failed);
                    }
                    core::fpclear();
                  });
  return combined_match(std::move(parts));
}

// The columns of every reference at the instrument found, over the
// instrument's points, and each one's fit.
struct Ranking {
  std::vector<Candidate> candidates;        // in library order
  std::vector<std::vector<double>> columns;  // empty unless it covers every point
};

Ranking rank(std::span<const ReferenceSpectrum> library, std::span<const Candidate> screened,
             const FittedPoints& points, const InstrumentFigures& found, std::int32_t degree,
             int threads, std::vector<ThreadWork>& work, KeptReductions* kept) {
  Ranking ranking;
  ranking.candidates.assign(screened.begin(), screened.end());
  ranking.columns.resize(library.size());
  const std::size_t n = points.x.size();
  std::vector<double> sigma(n);
  for (std::size_t i = 0; i < n; ++i)
    sigma[i] = reference_wavenumber(points.x[i], found.shift, found.stretch);
  const double edge = edge_resolutions * found.resolution;
  core::run_tasks(library.size(), threads, [&](std::size_t j, int worker) {
    Candidate& c = ranking.candidates[j];
    c.r_squared = c.rms = c.amount = c.amount_error = nan;
    if (c.failed()) return;
    const ReferenceSpectrum& r = library[j];
    FittedPoints covered;
    covered.spacing = points.spacing;
    std::vector<double> at;
    for (std::size_t i = 0; i < n; ++i) {
      if (sigma[i] >= r.x.front() + edge && sigma[i] <= r.x.back() - edge) {
        covered.x.push_back(points.x[i]);
        covered.y.push_back(points.y[i]);
        at.push_back(sigma[i]);
      }
    }
    const double share = n > 0 ? static_cast<double>(at.size()) / static_cast<double>(n) : 0.0;
    if (share < least_coverage || at.size() < 8) {
      c.failure = "it covers only " + percent(share) + " % of the wavenumbers fitted";
      return;
    }
    try {
      transform::LineShapeModel model = found.line_shape;
      model.apodization = found.apodization;
      std::vector<double> column(at.size());
      reduce_kept(r, j, found.resolution, model, at, column,
                  work[static_cast<std::size_t>(worker)].reduction, kept);
      const std::span<const double> one[] = {column};
      const InstrumentFit f =
          linear_fit(one, covered, degree, work[static_cast<std::size_t>(worker)].squares);
      c.r_squared = f.r_squared;
      c.rms = f.rms;
      c.amount = f.amounts[0];
      c.amount_error = f.amount_errors[0];
      c.detected = f.detected[0];
      if (at.size() == n) ranking.columns[j] = std::move(column);
    } catch (const core::Error& e) {
      c.failure = e.what();
    }
    core::fpclear();
  });
  return ranking;
}

// Whether every amount of `f` is positive and detected.
bool all_detected(const InstrumentFit& f) {
  for (std::size_t k = 0; k < f.amounts.size(); ++k)
    if (!(f.amounts[k] > 0.0) || !f.detected[k]) return false;
  return true;
}

// Forward selection over the ranked candidates that cover every point
// (library indices, best first): the set chosen.
std::vector<std::size_t> select_mixture(const Ranking& ranking, std::span<const std::size_t> pool,
                                        const FittedPoints& points, std::int32_t degree,
                                        std::int32_t most, LeastSquaresWork& work) {
  std::vector<std::size_t> chosen;
  const std::vector<std::span<const double>> none;
  double ss = linear_fit(none, points, degree, work).sum_squares;
  while (static_cast<std::int32_t>(chosen.size()) < most) {
    // Every remaining candidate's fit with those chosen, by residual.
    std::vector<std::pair<double, std::size_t>> trials;  // residual, index into fits
    std::vector<InstrumentFit> fits;
    std::vector<std::size_t> who;  // the candidate of each fit
    for (std::size_t j : pool) {
      if (std::find(chosen.begin(), chosen.end(), j) != chosen.end()) continue;
      std::vector<std::span<const double>> columns;
      for (std::size_t k : chosen) columns.emplace_back(ranking.columns[k]);
      columns.emplace_back(ranking.columns[j]);
      fits.push_back(linear_fit(columns, points, degree, work));
      who.push_back(j);
      trials.emplace_back(fits.back().sum_squares, fits.size() - 1);
    }
    std::stable_sort(trials.begin(), trials.end());
    std::size_t taken = trials.size();
    for (std::size_t t = 0; t < trials.size(); ++t) {
      const InstrumentFit& f = fits[trials[t].second];
      const double evidence = f.independent_points * std::log(ss / f.sum_squares);
      if (!(evidence > distinct_mixtures)) break;  // later ones lower the residual less still
      if (all_detected(f)) {
        taken = t;
        break;
      }
    }
    if (taken == trials.size()) break;
    chosen.push_back(who[trials[taken].second]);
    ss = fits[trials[taken].second].sum_squares;
  }
  return chosen;
}

// How far from the resolution found the mixture's fit may move it, either
// way (a factor): the instrument was found with one reference, and a
// mixture's other bands pull it a little.
constexpr double mixture_resolution_reach = 1.25;

// The options of the mixture's fit: the apodization found held, the
// resolution searched near the one found, the shift and stretch as asked.
FitOptions near_instrument(const FitOptions& options, const InstrumentFigures& found) {
  FitOptions near = options;
  near.apodization = found.apodization;
  near.resolution_min = found.resolution / mixture_resolution_reach;
  near.resolution_max = found.resolution * mixture_resolution_reach;
  if (options.resolution_min > 0.0) near.resolution_min = std::max(near.resolution_min, options.resolution_min);
  if (options.resolution_max > 0.0) near.resolution_max = std::min(near.resolution_max, options.resolution_max);
  return near;
}

// The options of a fit with the scale held at the instrument found (its
// shift at 0 cm-1 and its stretch) and the resolution searched near it.
FitOptions aligned(const FitOptions& options, const InstrumentFigures& found) {
  FitOptions held = near_instrument(options, found);
  held.fit_shift = found.shift != 0.0;
  held.shift_min = held.shift_max = found.shift;
  held.fit_stretch = true;
  held.stretch_min = held.stretch_max = found.stretch;
  return held;
}

// Quantify of the set with the instrument found refined (near_instrument);
// members it does not detect dropped (the weakest first) and the rest
// fitted again.
void fit_mixture(std::span<const ReferenceSpectrum> library, std::vector<std::size_t> set,
                 std::span<const double> mx, std::span<const double> my, const FitOptions& options,
                 const InstrumentFigures& found, IdentifyResult& result) {
  const FitOptions near = near_instrument(options, found);
  while (!set.empty()) {
    std::vector<ReferenceSpectrum> refs;
    for (std::size_t j : set) refs.push_back(library[j]);
    QuantifyWork work;
    QuantifyResult q = quantify(refs, mx, my, near, work);
    core::fpclear();
    std::size_t weakest = set.size();
    double weakest_ratio = 0.0;
    for (std::size_t k = 0; k < set.size(); ++k) {
      if (q.fit.detected[k] && q.fit.amounts[k] > 0.0) continue;
      const double ratio = q.fit.amounts[k] / q.fit.amount_errors[k];
      if (weakest == set.size() || !(ratio >= weakest_ratio)) {
        weakest = k;
        weakest_ratio = ratio;
      }
    }
    if (weakest == set.size()) {
      result.mixture = std::move(q);
      result.mixture_fitted = true;
      result.mixture_references = set;
      result.present = std::move(set);
      return;
    }
    set.erase(set.begin() + static_cast<std::ptrdiff_t>(weakest));
  }
}

// The instrument of the mixture `set`: quantify with each apodization asked
// for (one a task) and the resolution searched near the one found, the
// best by residual; failed when no apodization could be fitted.
InstrumentFit mixture_instrument(std::span<const ReferenceSpectrum> library,
                                 std::span<const std::size_t> set, std::span<const double> mx,
                                 std::span<const double> my, const FitOptions& options,
                                 const InstrumentFigures& found, int threads) {
  std::vector<ReferenceSpectrum> refs;
  for (std::size_t j : set) refs.push_back(library[j]);
  const std::vector<std::int32_t> codes = apodizations_asked(options);
  std::vector<InstrumentFit> fits(codes.size());
  core::run_tasks(codes.size(), core::task_thread_count(threads, codes.size()),
                  [&](std::size_t i, int) {
                    InstrumentFigures at = found;
                    at.apodization = codes[i];
                    QuantifyWork work;
                    try {
                      fits[i] = quantify(refs, mx, my, aligned(options, at), work).fit;
                    } catch (const core::ArgumentError& e) {
                      fits[i].apodization = codes[i];
                      fits[i].failure = e.what();
                    }
                    core::fpclear();
                  });
  const std::size_t best = best_fit(fits);
  if (best == fits.size()) {
    InstrumentFit none;
    none.failure = "no apodization could be fitted";
    return none;
  }
  // The scale was held where the match found it, and keeps its uncertainties.
  InstrumentFit f = fits[best];
  f.shift_error = found.shift_error;
  f.stretch_error = found.stretch_error;
  f.centre_shift_error = found.centre_shift_error;
  return f;
}

}  // namespace

IdentifyResult identify(std::span<const ReferenceSpectrum> library,
                        std::span<const double> measured_x, std::span<const double> measured_y,
                        const IdentifyOptions& options) {
  if (library.empty()) throw core::ArgumentError("The library holds no reference");
  const std::size_t count = std::min(measured_x.size(), measured_y.size());
  const std::span<const double> mx = measured_x.first(count);
  const std::span<const double> my = measured_y.first(count);
  const int threads = core::task_thread_count(options.threads, library.size());
  std::vector<ThreadWork> work(static_cast<std::size_t>(threads));
  IdentifyResult result;

  // 1. Screening.
  std::vector<Candidate> screened(library.size());
  core::run_tasks(library.size(), threads, [&](std::size_t j, int worker) {
    screened[j] = screen(library[j], j, mx, my, options.fit, work[static_cast<std::size_t>(worker)],
                         options.kept);
  });
  std::vector<std::size_t> order;
  for (std::size_t j = 0; j < screened.size(); ++j)
    if (!screened[j].failed()) order.push_back(j);
  if (order.empty()) {
    // Every reference's reason is the same sentence more often than not:
    // the first one says what is wrong.
    throw core::ArgumentError("No reference can be fitted to the measured spectrum: " +
                              screened[0].failure);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return screened[a].screening_r_squared > screened[b].screening_r_squared;
  });

  // 2. The instrument, from the best screened references.
  const std::size_t tries =
      std::min(order.size(), static_cast<std::size_t>(std::max(options.instrument_candidates, 1)));
  bool have = false;
  std::string reasons;
  for (std::size_t t = 0; t < tries; ++t) {
    const std::size_t j = order[t];
    MatchResult m;
    try {
      m = match_on_threads(library[j], mx, my, options.fit, options.threads);
    } catch (const core::ArgumentError& e) {
      reasons += std::string(reasons.empty() ? "" : "; ") + e.what();
      continue;
    }
    ++result.references_matched;
    result.reductions += m.reductions;
    const double r2 = m.fits[m.best].r_squared;
    if (!have || r2 > result.found().r_squared) {
      result.instrument = std::move(m);
      result.instrument_reference = j;
      have = true;
    }
    if (result.found().r_squared >= identified_r_squared) break;
  }
  if (!have) throw core::ArgumentError("The instrument could not be found: " + reasons);

  // 3. The ranking at the instrument found, over its points, and the
  // mixture chosen there.
  const ApodizationFit& found = result.found();
  const ReferenceExtent extent = extent_of(library[result.instrument_reference]);
  const FitSetup setup =
      set_up_fit(std::span<const ReferenceExtent>(&extent, 1), mx, my, options.fit);
  struct Stage {
    Ranking ranking;
    std::vector<std::size_t> ranked;  // library indices, the best first
    std::vector<std::size_t> chosen;
  };
  const auto rank_and_choose = [&](const InstrumentFigures& at) {
    Stage stage;
    stage.ranking =
        rank(library, screened, setup.points, at, options.fit.baseline_degree, threads, work,
             options.kept);
    result.reductions += static_cast<std::int32_t>(library.size());
    const Ranking& ranking = stage.ranking;
    const auto score = [&](std::size_t j) {
      const Candidate& c = ranking.candidates[j];
      return c.failed() || !std::isfinite(c.r_squared) ? -std::numeric_limits<double>::infinity()
                                                       : c.r_squared;
    };
    for (std::size_t j = 0; j < library.size(); ++j) stage.ranked.push_back(j);
    std::stable_sort(stage.ranked.begin(), stage.ranked.end(),
                     [&](std::size_t a, std::size_t b) { return score(a) > score(b); });
    std::vector<std::size_t> pool;
    for (std::size_t j : stage.ranked) {
      if (static_cast<std::int32_t>(pool.size()) >= options.considered) break;
      const Candidate& c = ranking.candidates[j];
      if (!c.failed() && c.amount > 0.0 && !ranking.columns[j].empty()) pool.push_back(j);
    }
    stage.chosen = select_mixture(ranking, pool, setup.points, options.fit.baseline_degree,
                                  options.most_present, work[0].squares);
    return stage;
  };
  result.ranked_at = found;
  Stage stage = rank_and_choose(result.ranked_at);

  // 4. A mixture's own instrument: when no one reference explains the
  // measurement, the instrument one of them gave is refined with the
  // mixture chosen, and the ranking and choice made again at it.
  if (found.r_squared < identified_r_squared && !stage.chosen.empty()) {
    const InstrumentFit mixed = mixture_instrument(library, stage.chosen, mx, my, options.fit,
                                                   found, options.threads);
    if (!mixed.failed()) {
      result.ranked_at = mixed;
      result.instrument_from_mixture = true;
      stage = rank_and_choose(result.ranked_at);
    }
  }
  for (std::size_t j : stage.ranked) result.candidates.push_back(stage.ranking.candidates[j]);
  const Candidate& top = result.candidates.front();
  if (!top.failed() && top.r_squared >= identified_r_squared && top.amount > 0.0 && top.detected) {
    result.identified = true;
    result.identified_reference = top.reference;
  }

  // 5. The mixture's amounts.
  if (!stage.chosen.empty()) {
    fit_mixture(library, stage.chosen, mx, my, options.fit, result.ranked_at, result);
    if (result.mixture_fitted && !(result.mixture.fit.r_squared >= explained_r_squared))
      result.present.clear();
  }
  core::fpclear();
  return result;
}

}  // namespace fit
