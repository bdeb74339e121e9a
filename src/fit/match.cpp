#include "fit/match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string>

#include "core/resolution_range.h"
#include "core/errors.h"
#include "fit/brent_minimum.h"
#include "fit/normal_matrix.h"
#include "fit/scale_baseline.h"
#include "fit/uniform_cubic.h"

namespace fit {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Fewest measured points a match accepts.
constexpr std::size_t min_points = 16;
// Resolution steps of the coarse scan (ratio of neighbours), and the
// tolerances of the refinement: relative in R, relative to R in s.
constexpr double scan_ratio = 1.3;
constexpr double resolution_tolerance = 1e-5;
constexpr double shift_tolerance = 1e-5;
// Shift scan: a step of a quarter of the resolution, so that no line is
// passed over and the search cannot settle on a neighbour's position.
constexpr double shift_steps_per_resolution = 4.0;
// Interferogram samples searched on either side of the first estimate.
constexpr double steps_searched = 3.0;
// Relative step of the resolution derivative.
constexpr double derivative_step = 1e-3;

std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

[[noreturn]] void refuse(const std::string& what) { throw core::ArgumentError(what); }

struct Measured {
  std::vector<double> x;  // ascending, inside the fitted window
  std::vector<double> y;
  double spacing = 0.0;
};

// The measured points in ascending order, and their spacing: the median of
// the gaps between neighbours.
Measured ascending_points(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  Measured m;
  for (std::size_t i : order) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
      refuse("The measured spectrum holds a value that is not a number");
    if (!(std::fabs(y[i]) <= core::max_fitted_absorbance))
      refuse("The measured spectrum's absorbance at " + number(x[i]) + " cm-1, " + number(y[i]) +
             ", lies beyond the +-" + number(core::max_fitted_absorbance) + " a fit can take");
    m.x.push_back(x[i]);
    m.y.push_back(y[i]);
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < m.x.size(); ++i) {
    if (m.x[i] > m.x[i - 1]) gaps.push_back(m.x[i] - m.x[i - 1]);
  }
  if (!gaps.empty()) {
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                     gaps.end());
    m.spacing = gaps[gaps.size() / 2];
  }
  return m;
}

// One apodization window's search, on the prepared reduction.
class WindowSearch {
 public:
  WindowSearch(FineReduction& work, const Measured& m, const MatchOptions& o, double need_lo,
               double need_hi, std::int32_t apodization)
      : work_(work), m_(m), o_(o), need_lo_(need_lo), need_hi_(need_hi), apodization_(apodization) {
    d_.resize(m.x.size());
  }

  // The reduction at R, on a grid fine enough for it.
  UniformGrid grid(double r) {
    return work_.reduce(r, apodization_, output_spacing_for(m_.spacing, r), need_lo_, need_hi_);
  }

  // Fills d_ with D(x_i - s); false where the grid does not reach.
  bool model(const UniformGrid& g, double s) {
    for (std::size_t i = 0; i < m_.x.size(); ++i) {
      const double xi = m_.x[i] - s;
      if (!interpolable(g, xi)) return false;
      d_[i] = interpolate(g, xi).value;
    }
    return true;
  }

  double sum_squares(const UniformGrid& g, double s) {
    if (!model(g, s)) return nan;
    return solve_scale_baseline(m_.y, d_, o_.fit_scale, o_.fit_baseline).sum_squares;
  }

  // The best shift at R and its sum of squares (NaN: no valid reduction).
  struct Profile {
    double sum_squares = nan;
    double shift = 0.0;
    bool shift_at_bound = false;
  };
  Profile profile(double r) {
    const UniformGrid g = grid(r);
    if (g.y.empty()) return {};
    if (!o_.fit_shift) return {sum_squares(g, 0.0), 0.0, false};
    const double smax = o_.max_shift;
    const auto steps = static_cast<std::int32_t>(
        std::clamp(std::ceil(2.0 * smax / (r / shift_steps_per_resolution)), 8.0, 400.0));
    const Minimum best = scan_and_refine([&](double s) { return sum_squares(g, s); }, -smax, smax,
                                         steps + 1, shift_tolerance * r);
    return {best.value, best.x, best.at_lower_bound || best.at_upper_bound};
  }

  // Every window but the triangle ends in a step at L = 1/R, so the
  // reduction jumps whenever L passes a sample k dx of the interferogram and
  // is smooth in between. The search above gets within a few such steps;
  // the minimum is then sought step by step: the centres of the nearby
  // steps, then Brent's method inside the best.
  double polish(double r, double r_min, double r_max) {
    const double dx = 1.0 / (work_.plan().band_high - work_.plan().band_low);
    const auto step_of = [&](double res) { return std::floor(1.0 / (res * dx)); };
    const double k_lo = step_of(r_max);
    const double k_hi = step_of(r_min);
    const double k0 = step_of(r);
    double k_best = k0;
    double f_best = std::numeric_limits<double>::infinity();
    for (double k = std::max(k_lo, k0 - steps_searched); k <= std::min(k_hi, k0 + steps_searched);
         k += 1.0) {
      const double centre = std::clamp(1.0 / ((k + 0.5) * dx), r_min, r_max);
      const double f = profile(centre).sum_squares;
      if (f < f_best) {
        f_best = f;
        k_best = k;
      }
    }
    if (!std::isfinite(f_best)) return r;
    // Inside step k: L from k dx up to (k + 1) dx, just short of the next sample.
    const double u_lo =
        std::log(std::clamp(1.0 / ((k_best + 1.0) * dx), r_min, r_max)) + resolution_tolerance;
    const double u_hi = std::log(std::clamp(1.0 / (k_best * dx), r_min, r_max));
    const double centre = std::clamp(1.0 / ((k_best + 0.5) * dx), r_min, r_max);
    if (!(u_lo < u_hi) || apodization_ == 0) return centre;  // the boxcar is flat within a step
    const Minimum m = brent_minimum([&](double u) { return profile(std::exp(u)).sum_squares; },
                                    u_lo, u_hi, std::log(centre), f_best, resolution_tolerance);
    return std::exp(m.x);
  }

  WindowFit run(double r_min, double r_max) {
    WindowFit fit;
    fit.apodization = apodization_;
    const double u_lo = std::log(r_min);
    const double u_hi = std::log(r_max);
    const auto scan = static_cast<std::int32_t>(
        std::max(5.0, std::ceil((u_hi - u_lo) / std::log(scan_ratio)) + 1.0));
    const Minimum best = scan_and_refine([&](double u) { return profile(std::exp(u)).sum_squares; },
                                         u_lo, u_hi, scan, resolution_tolerance);
    const double r = polish(std::exp(best.x), r_min, r_max);
    fit.resolution = r;
    fit.resolution_at_bound = best.at_lower_bound || best.at_upper_bound;
    const Profile at = profile(r);
    fit.shift = at.shift;
    fit.shift_at_bound = at.shift_at_bound;
    finish(fit);
    return fit;
  }

 private:
  // Scale, baseline, residual figures and standard errors at the optimum.
  void finish(WindowFit& fit) {
    const std::size_t n = m_.x.size();
    const UniformGrid g = grid(fit.resolution);
    if (g.y.empty() || !model(g, fit.shift)) {
      fit.rms = fit.r_squared = nan;
      fit.resolution_error = fit.shift_error = fit.scale_error = fit.baseline_error = nan;
      return;
    }
    const ScaleBaseline lin = solve_scale_baseline(m_.y, d_, o_.fit_scale, o_.fit_baseline);
    fit.scale = lin.scale;
    fit.baseline = lin.baseline;
    fit.rms = std::sqrt(lin.sum_squares / static_cast<double>(n));
    double mean = 0.0;
    for (double v : m_.y) mean += v;
    mean /= static_cast<double>(n);
    double total = 0.0;
    for (double v : m_.y) total += (v - mean) * (v - mean);
    fit.r_squared = 1.0 - lin.sum_squares / total;

    // Jacobian columns of the model a * D(x - s; R) + b.
    std::vector<double> dr(n), ds(n), da(d_), db(n, 1.0);
    for (std::size_t i = 0; i < n; ++i)
      ds[i] = -fit.scale * interpolate(g, m_.x[i] - fit.shift).slope;
    // The derivative in R is taken inside the step of the optimum (one
    // sided, towards the step's larger part); for the boxcar, which is flat
    // within a step, as the secant across one step.
    const double dx = 1.0 / (work_.plan().band_high - work_.plan().band_low);
    const double r = fit.resolution;
    const double k = std::floor(1.0 / (r * dx));
    const double r_top = 1.0 / (k * dx);             // the step's coarsest R
    const double r_bottom = 1.0 / ((k + 1.0) * dx);  // just below: the next step
    double h = derivative_step * r;
    if (apodization_ == 0) {
      fit.resolution_step = r_top - r_bottom;
      h = fit.resolution_step;
    } else {
      h = std::min(h, 0.5 * std::max(r_top - r, r - r_bottom));
      if (r_top - r < r - r_bottom) h = -h;
    }
    const bool moved = model(grid(r + h), fit.shift);
    for (std::size_t i = 0; i < n; ++i) dr[i] = moved ? fit.scale * (d_[i] - da[i]) / h : nan;
    d_ = da;

    std::array<std::span<const double>, max_parameters> columns{};
    double* errors[max_parameters] = {};
    std::size_t p = 0;
    columns[p] = dr;
    errors[p++] = &fit.resolution_error;
    if (o_.fit_shift) {
      columns[p] = ds;
      errors[p++] = &fit.shift_error;
    }
    if (o_.fit_scale) {
      columns[p] = da;
      errors[p++] = &fit.scale_error;
    }
    if (o_.fit_baseline) {
      columns[p] = db;
      errors[p++] = &fit.baseline_error;
    }
    const double sigma2 = n > p ? lin.sum_squares / static_cast<double>(n - p) : nan;
    const auto se = standard_errors(columns, p, sigma2);
    for (std::size_t k = 0; k < p; ++k) *errors[k] = se[k];
  }

  FineReduction& work_;
  const Measured& m_;
  const MatchOptions& o_;
  double need_lo_;
  double need_hi_;
  std::int32_t apodization_;
  std::vector<double> d_;
};

}  // namespace

MatchResult match(std::span<const double> reference_x, std::span<const double> reference_y,
                  double reference_spacing, std::span<const double> measured_x,
                  std::span<const double> measured_y, const MatchOptions& options,
                  FineReduction& work) {
  const std::size_t nref = std::min(reference_x.size(), reference_y.size());
  if (nref < 2 || !(reference_spacing > 0.0))
    refuse("The reference needs at least two evenly spaced points");
  for (std::size_t i = 0; i < nref; ++i) {
    if (!(std::fabs(reference_y[i]) <= core::max_fitted_absorbance))
      refuse("The reference's absorbance at " + number(reference_x[i]) + " cm-1, " + number(reference_y[i]) +
             ", lies beyond the +-" + number(core::max_fitted_absorbance) + " a fit can take");
  }
  if (options.apodization < -1 || options.apodization > 6)
    refuse("Unknown apodization code " + std::to_string(options.apodization));
  if (!(options.max_shift >= 0.0) || !std::isfinite(options.max_shift))
    refuse("The largest shift must be zero or positive");
  const double ref_lo = reference_x[0];
  const double ref_hi = reference_x[nref - 1];
  Measured all = ascending_points(measured_x, measured_y);
  if (all.x.size() < 2) refuse("The measured spectrum needs at least two points");
  const double spacing = all.spacing;
  if (!(spacing > 0.0)) refuse("The measured spectrum's wavenumbers are all equal");

  MatchResult result;
  result.measured_spacing = spacing;
  const double smax = options.fit_shift ? options.max_shift : 0.0;
  result.max_shift = smax;

  // The fitted window: as asked, else the measured range.
  double lo = all.x.front();
  double hi = all.x.back();
  if (options.window_low != 0.0 || options.window_high != 0.0) {
    if (!(options.window_low < options.window_high))
      refuse("The window's low end must lie below its high end");
    lo = std::max(lo, options.window_low);
    hi = std::min(hi, options.window_high);
  }
  if (hi <= ref_lo || lo >= ref_hi || hi <= lo) {
    refuse("The measured spectrum (" + number(all.x.front()) + " to " + number(all.x.back()) +
           " cm-1) and the reference (" + number(ref_lo) + " to " + number(ref_hi) +
           " cm-1) do not overlap: nothing to match");
  }
  const double width = std::max(0.0, std::min(hi, ref_hi) - std::max(lo, ref_lo));

  // Resolutions: by default from twice the measured spacing (an
  // interferogram ending at L = 1/R is sampled fully by points 1/(2L)
  // apart), and never finer than the measured spacing itself nor than four
  // reference steps (the reduction needs a reference much finer than its
  // resolution).
  double r_min = options.resolution_min > 0.0 ? options.resolution_min : 2.0 * spacing;
  double r_max = options.resolution_max > 0.0
                     ? options.resolution_max
                     : std::max(std::min(32.0 * spacing, width / 8.0), 2.0 * spacing);
  if (spacing > r_max) {
    refuse("The measured spectrum is sampled every " + number(spacing) +
           " cm-1, coarser than the resolutions searched (up to " + number(r_max) +
           " cm-1) allow: search coarser resolutions or use a finer measured spectrum");
  }
  if (4.0 * reference_spacing > r_max) {
    refuse("The reference is sampled every " + number(reference_spacing) +
           " cm-1, too coarse for resolutions up to " + number(r_max) +
           " cm-1: it needs four points per resolution");
  }
  if (!(r_min <= r_max) || !std::isfinite(r_max))
    refuse("The resolution range " + number(r_min) + ":" + number(r_max) + " cm-1 is empty");
  r_min = std::max({r_min, spacing, 4.0 * reference_spacing});
  result.resolution_min = r_min;
  result.resolution_max = r_max;

  // Points used: inside the window and far enough inside the reference that
  // neither the largest shift nor the widest line shape reaches its end.
  const double edge = smax + 2.0 * r_max;
  const double fit_lo = std::max(lo, ref_lo + edge);
  const double fit_hi = std::min(hi, ref_hi - edge);
  Measured m;
  m.spacing = spacing;
  for (std::size_t i = 0; i < all.x.size(); ++i) {
    if (all.x[i] >= fit_lo && all.x[i] <= fit_hi) {
      m.x.push_back(all.x[i]);
      m.y.push_back(all.y[i]);
    }
  }
  if (m.x.size() < min_points) {
    refuse("The measured spectrum (" + number(all.x.front()) + " to " + number(all.x.back()) +
           " cm-1) and the reference (" + number(ref_lo) + " to " + number(ref_hi) +
           " cm-1) overlap in fewer than " + std::to_string(min_points) + " points, keeping " +
           number(edge) + " cm-1 from the reference's ends: nothing to match");
  }
  result.points = static_cast<std::int32_t>(m.x.size());
  result.window_low = m.x.front();
  result.window_high = m.x.back();
  const auto [ymin, ymax] = std::minmax_element(m.y.begin(), m.y.end());
  if (!(*ymax > *ymin)) {
    refuse("The measured spectrum is flat between " + number(m.x.front()) + " and " +
           number(m.x.back()) + " cm-1: nothing to fit");
  }
  // The reference over what the fit can see of it.
  const double need_lo = m.x.front() - smax;
  const double need_hi = m.x.back() + smax;
  {
    double rmin = std::numeric_limits<double>::infinity();
    double rmax = -rmin;
    for (std::size_t i = 0; i < nref; ++i) {
      if (reference_x[i] >= need_lo - r_max && reference_x[i] <= need_hi + r_max) {
        rmin = std::min(rmin, reference_y[i]);
        rmax = std::max(rmax, reference_y[i]);
      }
    }
    if (!(rmax > rmin))
      refuse("The reference is flat between " + number(need_lo) + " and " + number(need_hi) +
             " cm-1: nothing to match");
  }

  // The band reaches well beyond the points: its ends wrap around in the
  // transform, and their trace must not reach the points.
  const double margin = smax + 8.0 * r_max;
  work.prepare(reference_x.first(nref), reference_y.first(nref), reference_spacing,
               need_lo - margin, need_hi + margin, output_spacing_for(spacing, r_min));

  const std::int32_t first = options.apodization < 0 ? 0 : options.apodization;
  const std::int32_t last = options.apodization < 0 ? 6 : options.apodization;
  for (std::int32_t w = first; w <= last; ++w) {
    WindowSearch search(work, m, options, need_lo, need_hi, w);
    result.windows.push_back(search.run(r_min, r_max));
  }
  result.reductions = work.reductions();

  // Rank by residual; NaN (no valid reduction) last.
  auto rank = [&](std::size_t i) {
    const double v = result.windows[i].rms;
    return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
  };
  std::vector<std::size_t> order(result.windows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
  result.best = order[0];
  result.runner_up = order.size() > 1 ? order[1] : order[0];
  const WindowFit& best = result.windows[result.best];
  const double n = static_cast<double>(m.x.size());
  if (result.runner_up != result.best) {
    result.evidence = 2.0 * n * std::log(rank(result.runner_up) / rank(result.best));
  }
  if (!(best.r_squared >= poor_r_squared)) {
    result.verdict = Verdict::poor;
  } else if (result.runner_up != result.best && !(result.evidence > distinct_windows)) {
    result.verdict = Verdict::ambiguous;
  } else {
    result.verdict = Verdict::clear;
  }
  return result;
}

}  // namespace fit
