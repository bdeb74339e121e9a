#include "fit/instrument_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fit/brent_minimum.h"
#include "fit/least_squares.h"
#include "fit/normal_matrix.h"
#include "fit/uniform_cubic.h"
#include "transform/apodization.h"

namespace fit {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Resolution steps of the coarse scan (ratio of neighbours), and the
// tolerance of the refinement, relative in R.
constexpr double scan_ratio = 1.3;
constexpr double resolution_tolerance = 1e-5;
// The alignment (shift and stretch) is refined to this fraction of the
// resolution, measured as a displacement of the fitted points.
constexpr double displacement_tolerance = 1e-5;
// Within the resolution search the alignment needs less: this fraction of
// the resolution, from brackets of a quarter resolution either way.
constexpr double search_displacement_tolerance = 1e-3;
// Alignment scans move the points by a quarter of the resolution per step,
// so that no line is passed over and no neighbour's position is taken.
constexpr double steps_per_resolution = 4.0;
// The most points of one alignment scan: a guard against a range far wider
// than the lines.
constexpr double most_scan_points = 400.0;
// Interferogram samples searched on either side of the first estimate.
constexpr double steps_searched = 3.0;
// A reference column whose part outside the columns before it is smaller
// than this fraction of its length adds nothing (its amount is 0).
constexpr double dependent_fraction = 1e-10;
// Most Gauss-Newton steps of the final alignment.
constexpr int most_joint_steps = 20;
// Relative step of the resolution derivative.
constexpr double derivative_step = 1e-3;
// A resolution this close to an end of its range (relative) lies on it.
constexpr double bound_closeness = 1e-3;

std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Where the points lie: the reference wavenumber of x follows from the
// displacement t at the centre c and the stretch e, as
// x - c = (1 + e) (sigma - c) + t, that is shift s = t - e c. A change of t
// moves every point alike and a change of e turns them about the centre,
// so the two are searched apart.
struct Alignment {
  double shift = 0.0;
  double stretch = 0.0;
  double sum_squares = nan;
};

class Search {
 public:
  Search(std::span<FineReduction* const> references, const FittedPoints& points,
         const InstrumentRanges& ranges, double need_lo, double need_hi, std::int32_t apodization)
      : refs_(references), p_(points), o_(ranges), need_lo_(need_lo), need_hi_(need_hi),
        apodization_(apodization), in_steps_(transform::flat_to_the_end(apodization)) {
    const std::size_t n = p_.x.size();
    centre_ = 0.5 * (p_.x.front() + p_.x.back());
    half_ = 0.5 * (p_.x.back() - p_.x.front());
    grids_.resize(refs_.size());
    d_.assign(refs_.size(), std::vector<double>(n));
    slope_.assign(refs_.size(), std::vector<double>(n));
    for (std::int32_t k = 0; k <= o_.baseline_degree; ++k) {
      std::vector<double> column(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double u = half_ > 0.0 ? (p_.x[i] - centre_) / half_ : 0.0;
        double v = 1.0;
        for (std::int32_t j = 0; j < k; ++j) v *= u;
        column[i] = v;
      }
      powers_.push_back(std::move(column));
    }
    target_.resize(n);
    // The baseline's columns made orthonormal, and what of the measured
    // spectrum they leave.
    fixed_residual_ = p_.y;
    for (const auto& c : powers_) {
      std::vector<double> v = c;
      for (const auto& q : basis_) {
        double dot = 0.0;
        for (std::size_t i = 0; i < n; ++i) dot += q[i] * v[i];
        for (std::size_t i = 0; i < n; ++i) v[i] -= dot * q[i];
      }
      double norm = 0.0;
      for (double x : v) norm += x * x;
      norm = std::sqrt(norm);
      if (!(norm > 0.0)) continue;
      for (double& x : v) x /= norm;
      double dot = 0.0;
      for (std::size_t i = 0; i < n; ++i) dot += v[i] * fixed_residual_[i];
      for (std::size_t i = 0; i < n; ++i) fixed_residual_[i] -= dot * v[i];
      basis_.push_back(std::move(v));
    }
    shift_free_ = o_.max_shift > 0.0;
    stretch_free_ = o_.stretch_max > o_.stretch_min;
    lever_ = shift_free_ ? half_ : p_.x.back();
  }

  // The reductions at R; false when one fails.
  bool load(double r) {
    for (std::size_t j = 0; j < refs_.size(); ++j) {
      grids_[j] = refs_[j]->reduce(r, apodization_, output_spacing_for(p_.spacing, r), need_lo_,
                                   need_hi_);
      if (grids_[j].y.empty()) return false;
    }
    return true;
  }

  // Each reference's reduction at the points; false where a grid does not
  // reach. With `slopes`, also their slopes in sigma.
  bool evaluate(double s, double e, bool slopes = false) {
    // sigma rises with x: the ends decide whether every point is reachable.
    const double first = reference_wavenumber(p_.x.front(), s, e);
    const double last = reference_wavenumber(p_.x.back(), s, e);
    for (std::size_t j = 0; j < refs_.size(); ++j) {
      if (!interpolable(grids_[j], first) || !interpolable(grids_[j], last)) return false;
    }
    for (std::size_t j = 0; j < refs_.size(); ++j) {
      const UniformGrid& g = grids_[j];
      double* d = d_[j].data();
      if (slopes) {
        for (std::size_t i = 0; i < p_.x.size(); ++i) {
          const CubicValue v = interpolate(g, reference_wavenumber(p_.x[i], s, e));
          d[i] = v.value;
          slope_[j][i] = v.slope;
        }
      } else {
        for (std::size_t i = 0; i < p_.x.size(); ++i)
          d[i] = interpolate_value(g, reference_wavenumber(p_.x[i], s, e));
      }
    }
    return true;
  }

  // The linear part at the evaluated d_: amounts and baseline into
  // coefficients_, the sum of squares returned.
  double solve() {
    columns_.clear();
    if (o_.fit_amounts) {
      for (const auto& d : d_) columns_.emplace_back(d);
      std::copy(p_.y.begin(), p_.y.end(), target_.begin());
    } else {
      for (std::size_t i = 0; i < target_.size(); ++i) {
        double v = p_.y[i];
        for (const auto& d : d_) v -= d[i];
        target_[i] = v;
      }
    }
    for (const auto& c : powers_) columns_.emplace_back(c);
    return least_squares(columns_, target_, coefficients_, ls_);
  }

  double sum_squares(double s, double e) {
    if (!evaluate(s, e)) return nan;
    return residual_sum_squares();
  }

  // The residual sum of squares of the linear part alone: the baseline's
  // columns are made orthonormal once (they never change), so each trial
  // only makes the references' columns orthogonal to them and to each
  // other.
  double residual_sum_squares() {
    const std::size_t n = target_.size();
    auto dot = [n](const double* a, const double* b) {
      double sum = 0.0;
      for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
      return sum;
    };
    z_ = fixed_residual_;
    if (!o_.fit_amounts) {
      for (std::size_t i = 0; i < n; ++i) {
        double v = p_.y[i];
        for (const auto& d : d_) v -= d[i];
        z_[i] = v;
      }
      for (const auto& q : basis_) {
        const double c = dot(q.data(), z_.data());
        for (std::size_t i = 0; i < n; ++i) z_[i] -= c * q[i];
      }
      return dot(z_.data(), z_.data());
    }
    q_.resize(d_.size());
    std::size_t used = 0;
    for (std::size_t j = 0; j < d_.size(); ++j) {
      std::vector<double>& v = q_[used];
      v = d_[j];
      const double length = std::sqrt(dot(v.data(), v.data()));
      for (const auto& q : basis_) {
        const double c = dot(q.data(), v.data());
        for (std::size_t i = 0; i < n; ++i) v[i] -= c * q[i];
      }
      for (std::size_t k = 0; k < used; ++k) {
        const double c = dot(q_[k].data(), v.data());
        for (std::size_t i = 0; i < n; ++i) v[i] -= c * q_[k][i];
      }
      const double rest = std::sqrt(dot(v.data(), v.data()));
      if (!(rest > dependent_fraction * length) || !std::isfinite(rest)) continue;
      for (std::size_t i = 0; i < n; ++i) v[i] /= rest;
      const double c = dot(v.data(), z_.data());
      for (std::size_t i = 0; i < n; ++i) z_[i] -= c * v[i];
      ++used;
    }
    return dot(z_.data(), z_.data());
  }

  // The shift of a displacement t at the centre under stretch e.
  double shift_of(double t, double e) const { return t - e * centre_; }

  // Minimises over the shift at a fixed stretch, within lo..hi (clipped to
  // the range), scanning first at a quarter of `resolution`.
  Alignment along_shift(const Alignment& from, double lo, double hi, double resolution) {
    if (!shift_free_) return from;
    lo = std::max(lo, -o_.max_shift);
    hi = std::min(hi, o_.max_shift);
    if (!(lo < hi)) return from;
    const double e = from.stretch;
    const auto points = static_cast<std::int32_t>(std::clamp(
        std::ceil((hi - lo) / (resolution / steps_per_resolution)) + 1.0, 3.0, most_scan_points));
    const Minimum m = scan_and_refine([&](double s) { return sum_squares(s, e); }, lo, hi, points,
                                      tolerance_ * resolution);
    if (!(m.value <= from.sum_squares) && std::isfinite(from.sum_squares)) return from;
    return {m.x, e, m.value};
  }

  // Minimises over the stretch turning the points about the centre (the
  // displacement there held), within lo..hi, scanning first so that the
  // ends move by a quarter of `resolution` per step.
  Alignment along_stretch(const Alignment& from, double lo, double hi, double resolution) {
    if (!stretch_free_ || !(lever_ > 0.0)) return from;
    // With the shift free the points turn about the centre, whose
    // displacement t is held; with the shift held at 0 they turn about 0.
    const double t = from.shift + from.stretch * centre_;
    lo = std::max(lo, o_.stretch_min);
    hi = std::min(hi, o_.stretch_max);
    if (shift_free_) {
      lo = std::max(lo, (t - o_.max_shift) / centre_);
      hi = std::min(hi, (t + o_.max_shift) / centre_);
    }
    if (!(lo < hi)) return from;
    const double step = resolution / steps_per_resolution / lever_;
    const auto points = static_cast<std::int32_t>(
        std::clamp(std::ceil((hi - lo) / step) + 1.0, 3.0, most_scan_points));
    const auto at = [&](double e) { return shift_free_ ? shift_of(t, e) : 0.0; };
    const Minimum m = scan_and_refine([&](double e) { return sum_squares(at(e), e); }, lo, hi,
                                      points, tolerance_ * resolution / lever_);
    if (!(m.value <= from.sum_squares) && std::isfinite(from.sum_squares)) return from;
    return {at(m.x), m.x, m.value};
  }

  // The alignment over the whole ranges, at the loaded resolution r: every
  // stretch and shift of a grid on which the points move by no more than a
  // quarter resolution from one node to the next, then refined. At a fixed
  // shift a stretch moves the farthest point most.
  Alignment coarse(double r) {
    const double step = r / steps_per_resolution;
    Alignment best;
    double best_ss = std::numeric_limits<double>::infinity();
    const double e_lo = stretch_free_ ? o_.stretch_min : 0.0;
    const double e_hi = stretch_free_ ? o_.stretch_max : 0.0;
    const double farthest = p_.x.back();
    const auto stretch_nodes = static_cast<std::int32_t>(
        stretch_free_ ? std::clamp(std::ceil((e_hi - e_lo) * farthest / step) + 1.0, 2.0,
                                   most_scan_points)
                      : 1.0);
    const auto shift_nodes = static_cast<std::int32_t>(
        shift_free_ ? std::clamp(std::ceil(2.0 * o_.max_shift / step) + 1.0, 2.0, most_scan_points)
                    : 1.0);
    for (std::int32_t a = 0; a < stretch_nodes; ++a) {
      const double e =
          stretch_nodes == 1 ? e_lo : e_lo + (e_hi - e_lo) * a / (stretch_nodes - 1);
      for (std::int32_t b = 0; b < shift_nodes; ++b) {
        const double s =
            shift_nodes == 1 ? 0.0 : -o_.max_shift + 2.0 * o_.max_shift * b / (shift_nodes - 1);
        const double ss = sum_squares(s, e);
        if (ss < best_ss) {
          best_ss = ss;
          best = {s, e, ss};
        }
      }
    }
    start_de_ = stretch_nodes > 1 ? (e_hi - e_lo) / (stretch_nodes - 1) : 0.0;
    start_ds_ = shift_nodes > 1 ? 2.0 * o_.max_shift / (shift_nodes - 1) : 0.0;
    if (!std::isfinite(best_ss)) return best;
    return refine(best, start_ds_, start_de_, r);
  }

  // Refines an alignment known to within +-ds in shift and +-de in stretch:
  // the shift, the stretch, then the shift again in a narrower bracket.
  Alignment refine(Alignment a, double ds, double de, double r) {
    a = along_shift(a, a.shift - ds, a.shift + ds, r);
    a = along_stretch(a, a.stretch - de, a.stretch + de, r);
    a = along_shift(a, a.shift - 0.5 * ds, a.shift + 0.5 * ds, r);
    return a;
  }

  // Gauss-Newton steps on shift and stretch together, the linear part
  // solved with each (the scans above move one at a time, which is slow
  // where the two are correlated); a step that does not lower the sum of
  // squares is halved, and the steps stay within the ranges.
  Alignment jointly(Alignment a) {
    if (!shift_free_ && !stretch_free_) return a;
    const std::size_t n = p_.x.size();
    std::vector<double> ds(n), de(n), residual(n);
    std::vector<double> delta;
    for (int step = 0; step < most_joint_steps; ++step) {
      if (!evaluate(a.shift, a.stretch, true)) return a;
      const double ss = solve();
      const std::vector<double> c = coefficients_;
      const double e1 = 1.0 + a.stretch;
      for (std::size_t i = 0; i < n; ++i) {
        const double sigma = reference_wavenumber(p_.x[i], a.shift, a.stretch);
        double slope = 0.0, model = 0.0;
        std::size_t k = 0;
        for (std::size_t j = 0; j < d_.size(); ++j) {
          const double amount = o_.fit_amounts ? c[k++] : 1.0;
          slope += amount * slope_[j][i];
          model += amount * d_[j][i];
        }
        for (const auto& pw : powers_) model += c[k++] * pw[i];
        ds[i] = -slope / e1;
        de[i] = -slope * sigma / e1;
        residual[i] = p_.y[i] - model;
      }
      std::vector<std::span<const double>> columns;
      if (shift_free_) columns.emplace_back(ds);
      if (stretch_free_) columns.emplace_back(de);
      if (o_.fit_amounts)
        for (const auto& d : d_) columns.emplace_back(d);
      for (const auto& pw : powers_) columns.emplace_back(pw);
      LeastSquaresWork work;
      least_squares(columns, residual, delta, work);
      double move_s = shift_free_ ? delta[0] : 0.0;
      double move_e = stretch_free_ ? delta[shift_free_ ? 1 : 0] : 0.0;
      bool better = false;
      for (int halving = 0; halving < 8 && !better; ++halving) {
        const double s = shift_free_ ? std::clamp(a.shift + move_s, -o_.max_shift, o_.max_shift)
                                     : 0.0;
        const double e =
            stretch_free_ ? std::clamp(a.stretch + move_e, o_.stretch_min, o_.stretch_max) : 0.0;
        const double trial = sum_squares(s, e);
        if (trial < ss) {
          better = true;
          const bool small = std::fabs(s - a.shift) < displacement_tolerance * p_.spacing &&
                             std::fabs(e - a.stretch) * lever_ < displacement_tolerance * p_.spacing;
          a = {s, e, trial};
          if (small) return a;
        }
        move_s *= 0.5;
        move_e *= 0.5;
      }
      if (!better) return a;
    }
    return a;
  }

  // The best alignment at R, from the coarse one: its brackets are those the
  // coarse scan left open.
  Alignment profile(double r) {
    if (!load(r)) return {};
    Alignment a = start_;
    a.sum_squares = sum_squares(a.shift, a.stretch);
    tolerance_ = search_displacement_tolerance;
    const double ds = r / steps_per_resolution;
    a = refine(a, ds, lever_ > 0.0 ? ds / lever_ : 0.0, r);
    tolerance_ = displacement_tolerance;
    return a;
  }

  // The boxcar's reduction and every other apodization's end step: see match.h.
  double polish(double r, double r_min, double r_max) {
    const double dx = 1.0 / (refs_[0]->plan().band_high - refs_[0]->plan().band_low);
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
    step_top_ = 1.0 / (k_best * dx);
    step_bottom_ = 1.0 / ((k_best + 1.0) * dx);
    const double u_lo = std::log(std::clamp(step_bottom_, r_min, r_max)) + resolution_tolerance;
    const double u_hi = std::log(std::clamp(step_top_, r_min, r_max));
    const double centre = std::clamp(1.0 / ((k_best + 0.5) * dx), r_min, r_max);
    if (!(u_lo < u_hi) || in_steps_) return centre;  // flat within a step
    const Minimum m = brent_minimum([&](double u) { return profile(std::exp(u)).sum_squares; },
                                    u_lo, u_hi, std::log(centre), f_best, resolution_tolerance);
    return std::exp(m.x);
  }

  InstrumentFit run() {
    InstrumentFit fit;
    fit.apodization = apodization_;
    const double r_min = o_.resolution_min;
    const double r_max = o_.resolution_max;
    // The coarse alignment at a middle resolution (or, should its
    // reduction fail, at an end).
    for (double r0 : {std::sqrt(r_min * r_max), r_max, r_min}) {
      if (!load(r0)) continue;
      start_ = coarse(r0);
      if (std::isfinite(start_.sum_squares)) break;
    }
    if (!std::isfinite(start_.sum_squares)) {
      fit.failure = reason_at(std::sqrt(r_min * r_max));
      return fit;
    }
    const double u_lo = std::log(r_min);
    const double u_hi = std::log(r_max);
    const auto scan = static_cast<std::int32_t>(
        std::max(5.0, std::ceil((u_hi - u_lo) / std::log(scan_ratio)) + 1.0));
    const Minimum best = scan_and_refine([&](double u) { return profile(std::exp(u)).sum_squares; },
                                         u_lo, u_hi, scan, resolution_tolerance);
    if (!std::isfinite(best.value)) {
      fit.failure = reason_at(std::exp(best.x));
      return fit;
    }
    const double r = polish(std::exp(best.x), r_min, r_max);
    fit.resolution = r;
    fit.resolution_at_bound = best.at_lower_bound || best.at_upper_bound ||
                              r <= r_min * (1.0 + bound_closeness) ||
                              r >= r_max * (1.0 - bound_closeness) ||
                              (in_steps_ && (step_top_ >= r_max || step_bottom_ <= r_min));
    Alignment a = profile(r);
    if (!std::isfinite(a.sum_squares)) {
      fit.failure = reason_at(r);
      return fit;
    }
    // A last pass with brackets of a quarter resolution.
    a = refine(a, r / steps_per_resolution, lever_ > 0.0 ? r / steps_per_resolution / lever_ : 0.0,
               r);
    a = jointly(a);
    fit.shift = a.shift;
    fit.stretch = a.stretch;
    const double shift_tol = 3.0 * displacement_tolerance * r;
    fit.shift_at_bound = shift_free_ && std::fabs(a.shift) >= o_.max_shift - shift_tol;
    const double stretch_tol = lever_ > 0.0 ? shift_tol / lever_ : 0.0;
    fit.stretch_at_bound = stretch_free_ && (a.stretch <= o_.stretch_min + stretch_tol ||
                                             a.stretch >= o_.stretch_max - stretch_tol);
    finish(fit);
    return fit;
  }

 private:
  // Why the reduction at r gives no model at the points.
  std::string reason_at(double r) {
    if (!load(r)) {
      return "the reduction at resolution " + number(r) +
             " cm-1 has a transmittance at or below zero (ringing on a saturated band)";
    }
    return "the reduction does not reach every fitted point";
  }

  // Amounts, baseline, residual figures and standard errors at the optimum.
  void finish(InstrumentFit& fit) {
    if (!load(fit.resolution) || !evaluate(fit.shift, fit.stretch, true)) {
      fit.failure = reason_at(fit.resolution);
      return;
    }
    const double ss = solve();
    take_coefficients(fit);
    describe_residual(fit, ss);
    assign_standard_errors(fit, ss);
  }

  // The amounts (1 where held) and the baseline from the solved
  // coefficients, their errors cleared.
  void take_coefficients(InstrumentFit& fit) const {
    const std::size_t k = refs_.size();
    std::size_t c = 0;
    fit.amounts.assign(k, 1.0);
    fit.amount_errors.assign(k, 0.0);
    if (o_.fit_amounts)
      for (std::size_t j = 0; j < k; ++j) fit.amounts[j] = coefficients_[c++];
    fit.baseline.assign(powers_.size(), 0.0);
    fit.baseline_errors.assign(powers_.size(), 0.0);
    for (std::size_t j = 0; j < powers_.size(); ++j) fit.baseline[j] = coefficients_[c++];
  }

  // The residual sum of squares `ss` as RMS and R^2, and the correlation of
  // neighbouring residuals.
  void describe_residual(InstrumentFit& fit, double ss) const {
    const std::size_t n = p_.x.size();
    const std::size_t k = refs_.size();
    fit.sum_squares = ss;
    fit.rms = std::sqrt(ss / static_cast<double>(n));
    double mean = 0.0;
    for (double v : p_.y) mean += v;
    mean /= static_cast<double>(n);
    double total = 0.0;
    for (double v : p_.y) total += (v - mean) * (v - mean);
    fit.r_squared = 1.0 - ss / total;

    std::vector<double> residual(n);
    for (std::size_t i = 0; i < n; ++i) {
      double m = 0.0;
      for (std::size_t j = 0; j < k; ++j) m += fit.amounts[j] * d_[j][i];
      for (std::size_t j = 0; j < powers_.size(); ++j) m += fit.baseline[j] * powers_[j][i];
      residual[i] = p_.y[i] - m;
    }
    double lag = 0.0, zero = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      zero += residual[i] * residual[i];
      if (i + 1 < n) lag += residual[i] * residual[i + 1];
    }
    fit.residual_correlation = zero > 0.0 ? lag / zero : 0.0;
  }

  // The model's derivative in R at the optimum, taken inside the step of
  // the optimum (one sided, towards the step's larger part); for an
  // apodization that changes in steps, which is flat within one, as the
  // secant across one step, whose width goes to fit.resolution_step. NaN
  // where the moved reduction fails. Leaves the model as it was.
  std::vector<double> resolution_derivative(InstrumentFit& fit) {
    const std::size_t n = p_.x.size();
    const std::size_t k = refs_.size();
    std::vector<double> dr(n);
    const std::vector<std::vector<double>> at_r = d_;
    const double dx = 1.0 / (refs_[0]->plan().band_high - refs_[0]->plan().band_low);
    const double r = fit.resolution;
    const double step = std::floor(1.0 / (r * dx));
    const double r_top = 1.0 / (step * dx);
    const double r_bottom = 1.0 / ((step + 1.0) * dx);
    double h = derivative_step * r;
    if (in_steps_) {
      fit.resolution_step = r_top - r_bottom;
      h = fit.resolution_step;
    } else {
      h = std::min(h, 0.5 * std::max(r_top - r, r - r_bottom));
      if (r_top - r < r - r_bottom) h = -h;
    }
    const bool moved = load(r + h) && evaluate(fit.shift, fit.stretch);
    for (std::size_t i = 0; i < n; ++i) {
      double v = 0.0;
      for (std::size_t j = 0; j < k; ++j) v += fit.amounts[j] * (d_[j][i] - at_r[j][i]);
      dr[i] = moved ? v / h : nan;
    }
    d_ = at_r;
    return dr;
  }

  // Standard errors of the free parameters from the Jacobian's columns
  // (resolution, shift, stretch, amounts, baseline) and the residual
  // variance of the sum of squares `ss`.
  void assign_standard_errors(InstrumentFit& fit, double ss) {
    const std::size_t n = p_.x.size();
    const std::size_t k = refs_.size();
    const double e1 = 1.0 + fit.stretch;
    std::vector<double> ds(n), de(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double sigma = reference_wavenumber(p_.x[i], fit.shift, fit.stretch);
      double slope = 0.0;
      for (std::size_t j = 0; j < k; ++j) slope += fit.amounts[j] * slope_[j][i];
      ds[i] = -slope / e1;
      de[i] = -slope * sigma / e1;
    }
    const std::vector<double> dr = resolution_derivative(fit);

    std::vector<std::span<const double>> columns;
    std::vector<double*> errors;
    columns.emplace_back(dr);
    errors.push_back(&fit.resolution_error);
    if (shift_free_) {
      columns.emplace_back(ds);
      errors.push_back(&fit.shift_error);
    }
    if (stretch_free_) {
      columns.emplace_back(de);
      errors.push_back(&fit.stretch_error);
    }
    if (o_.fit_amounts) {
      for (std::size_t j = 0; j < k; ++j) {
        columns.emplace_back(d_[j]);
        errors.push_back(&fit.amount_errors[j]);
      }
    }
    for (std::size_t j = 0; j < powers_.size(); ++j) {
      columns.emplace_back(powers_[j]);
      errors.push_back(&fit.baseline_errors[j]);
    }
    const std::size_t p = columns.size();
    const double sigma2 = n > p ? ss / static_cast<double>(n - p) : nan;
    const std::vector<double> se = standard_errors(columns, sigma2);
    for (std::size_t j = 0; j < p; ++j) *errors[j] = se[j];
  }

  std::span<FineReduction* const> refs_;
  const FittedPoints& p_;
  const InstrumentRanges& o_;
  double need_lo_;
  double need_hi_;
  std::int32_t apodization_;
  // The reduction changes only in steps of R (the boxcar's: flat up to L).
  bool in_steps_;
  double centre_ = 0.0;
  double half_ = 0.0;
  // How far from the point they turn about the farthest points lie: a
  // stretch moves them by this much times its change.
  double lever_ = 0.0;
  bool shift_free_ = false;
  bool stretch_free_ = false;
  std::vector<UniformGrid> grids_;
  std::vector<std::vector<double>> d_;
  std::vector<std::vector<double>> slope_;
  std::vector<std::vector<double>> powers_;
  std::vector<double> target_;
  std::vector<std::vector<double>> basis_;  // the baseline's columns, orthonormal
  std::vector<double> fixed_residual_;      // the measured less its part in basis_
  std::vector<std::vector<double>> q_;      // the references' columns, orthonormalised
  std::vector<double> z_;
  std::vector<std::span<const double>> columns_;
  std::vector<double> coefficients_;
  LeastSquaresWork ls_;
  Alignment start_;
  double tolerance_ = displacement_tolerance;  // of the alignment, in resolutions
  double start_ds_ = 0.0;  // the coarse grid's steps: the brackets it leaves open
  double start_de_ = 0.0;
  double step_top_ = 0.0;
  double step_bottom_ = 0.0;
};

}  // namespace

InstrumentFit fit_instrument(std::span<FineReduction* const> references, const FittedPoints& points,
                             const InstrumentRanges& ranges, double need_lo, double need_hi,
                             std::int32_t apodization) {
  Search search(references, points, ranges, need_lo, need_hi, apodization);
  return search.run();
}

}  // namespace fit
