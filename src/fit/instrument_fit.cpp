#include "fit/instrument_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fit/brent_minimum.h"
#include "fit/fit_core.h"
#include "fit/least_squares.h"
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
// The line-shape parameters searched: rounds of one search each; scan
// points over each range, and the tolerance and the derivative's step as
// fractions of the range's width. The resolution is refined at the end
// within this factor of its value.
constexpr int shape_rounds = 2;
constexpr std::int32_t shape_scan_points = 9;
constexpr double shape_tolerance = 1e-4;
constexpr double shape_derivative_step = 1e-3;
constexpr double resolution_reach = 1.15;
// The resolution searched at each trial of a line-shape parameter: to this
// tolerance in its logarithm.
constexpr double shape_resolution_tolerance = 1e-3;

std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// An alignment: the shift t at the pivot and the stretch e (see
// fit_core.h), and the sum of squares there.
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
    grids_.resize(refs_.size());
    d_.assign(refs_.size(), std::vector<double>(n));
    slope_.assign(refs_.size(), std::vector<double>(n));
    powers_ = baseline_columns(p_, o_.baseline_degree);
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
    shift_free_ = o_.shift_free();
    stretch_free_ = o_.stretch_free();
    shape_ = o_.start_shape(apodization);
    for (FineReduction* r : refs_) r->refocus(shape_.field_of_view);
    pivot_ = scale_pivot(p_, o_);
    lever_ = scale_lever(p_, pivot_);
  }

  // The reductions at R; false when one fails.
  bool load(double r) {
    for (std::size_t j = 0; j < refs_.size(); ++j) {
      grids_[j] =
          refs_[j]->reduce(r, shape_, output_spacing_for(p_.spacing, r), need_lo_, need_hi_);
      if (grids_[j].y.empty()) return false;
    }
    return true;
  }

  // Each reference's reduction at the points; false where a grid does not
  // reach. With `slopes`, also their slopes in sigma.
  bool evaluate(double t, double e, bool slopes = false) {
    // sigma rises with x: the ends decide whether every point is reachable.
    const double first = sigma_about(p_.x.front(), pivot_, t, e);
    const double last = sigma_about(p_.x.back(), pivot_, t, e);
    for (std::size_t j = 0; j < refs_.size(); ++j) {
      if (!interpolable(grids_[j], first) || !interpolable(grids_[j], last)) return false;
    }
    for (std::size_t j = 0; j < refs_.size(); ++j) {
      const UniformGrid& g = grids_[j];
      double* d = d_[j].data();
      if (slopes) {
        for (std::size_t i = 0; i < p_.x.size(); ++i) {
          const CubicValue v = interpolate(g, sigma_about(p_.x[i], pivot_, t, e));
          d[i] = v.value;
          slope_[j][i] = v.slope;
        }
      } else {
        for (std::size_t i = 0; i < p_.x.size(); ++i)
          d[i] = interpolate_value(g, sigma_about(p_.x[i], pivot_, t, e));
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

  double sum_squares(double t, double e) {
    if (!evaluate(t, e)) return nan;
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

  // Minimises over the shift at a fixed stretch, within lo..hi (clipped to
  // the range), scanning first at a quarter of `resolution`.
  Alignment along_shift(const Alignment& from, double lo, double hi, double resolution) {
    if (!shift_free_) return from;
    lo = std::max(lo, o_.shift_min);
    hi = std::min(hi, o_.shift_max);
    if (!(lo < hi)) return from;
    const double e = from.stretch;
    const Minimum m = scan_and_refine([&](double t) { return sum_squares(t, e); }, lo, hi,
                                      scan_points(hi - lo, resolution / steps_per_resolution),
                                      tolerance_ * resolution);
    if (!(m.value <= from.sum_squares) && std::isfinite(from.sum_squares)) return from;
    return {m.x, e, m.value};
  }

  // Minimises over the stretch at a fixed shift at the pivot, within
  // lo..hi, scanning first so that the farthest points move by a quarter of
  // `resolution` per step.
  Alignment along_stretch(const Alignment& from, double lo, double hi, double resolution) {
    if (!stretch_free_ || !(lever_ > 0.0)) return from;
    lo = std::max(lo, o_.stretch_min);
    hi = std::min(hi, o_.stretch_max);
    if (!(lo < hi)) return from;
    const double t = from.shift;
    const Minimum m = scan_and_refine(
        [&](double e) { return sum_squares(t, e); }, lo, hi,
        scan_points(hi - lo, resolution / steps_per_resolution / lever_),
        tolerance_ * resolution / lever_);
    if (!(m.value <= from.sum_squares) && std::isfinite(from.sum_squares)) return from;
    return {t, m.x, m.value};
  }

  // The alignment over the whole ranges at the loaded resolution r: every
  // shift and stretch of a grid on which no point moves by more than a
  // quarter resolution from one node to the next, so that no basin as wide
  // as the lines at r lies between nodes, then refined.
  Alignment coarse(double r) {
    const double step = r / steps_per_resolution;
    Alignment best;
    double best_ss = std::numeric_limits<double>::infinity();
    const double e_lo = o_.stretch_min;
    const double e_hi = o_.stretch_max;
    const double t_lo = o_.shift_min;
    const double t_hi = o_.shift_max;
    const std::int32_t stretch_nodes =
        stretch_free_ && lever_ > 0.0 ? scan_points(e_hi - e_lo, step / lever_) : 1;
    const std::int32_t shift_nodes = shift_free_ ? scan_points(t_hi - t_lo, step) : 1;
    for (std::int32_t a = 0; a < stretch_nodes; ++a) {
      const double e =
          stretch_nodes == 1 ? e_lo : e_lo + (e_hi - e_lo) * a / (stretch_nodes - 1);
      for (std::int32_t b = 0; b < shift_nodes; ++b) {
        const double t = shift_nodes == 1 ? t_lo : t_lo + (t_hi - t_lo) * b / (shift_nodes - 1);
        const double ss = sum_squares(t, e);
        if (ss < best_ss) {
          best_ss = ss;
          best = {t, e, ss};
        }
      }
    }
    if (!std::isfinite(best_ss)) return best;
    const double dt = shift_nodes > 1 ? (t_hi - t_lo) / (shift_nodes - 1) : 0.0;
    const double de = stretch_nodes > 1 ? (e_hi - e_lo) / (stretch_nodes - 1) : 0.0;
    return refine(best, dt, de, r);
  }

  // Refines an alignment known to within +-dt in shift and +-de in stretch:
  // the shift, the stretch, then the shift again in a narrower bracket.
  Alignment refine(Alignment a, double dt, double de, double r) {
    a = along_shift(a, a.shift - dt, a.shift + dt, r);
    a = along_stretch(a, a.stretch - de, a.stretch + de, r);
    a = along_shift(a, a.shift - 0.5 * dt, a.shift + 0.5 * dt, r);
    return a;
  }

  // Gauss-Newton steps on shift and stretch together, the linear part
  // solved with each; a step that does not lower the sum of squares is
  // halved, and the steps stay within the ranges.
  Alignment jointly(Alignment a) {
    if (!shift_free_ && !stretch_free_) return a;
    const std::size_t n = p_.x.size();
    std::vector<double> slope(n), dt, de, residual(n), delta;
    for (int step = 0; step < most_joint_steps; ++step) {
      if (!evaluate(a.shift, a.stretch, true)) return a;
      const double ss = solve();
      const std::vector<double> c = coefficients_;
      for (std::size_t i = 0; i < n; ++i) {
        double sl = 0.0, model = 0.0;
        std::size_t k = 0;
        for (std::size_t j = 0; j < d_.size(); ++j) {
          const double amount = o_.fit_amounts ? c[k++] : 1.0;
          sl += amount * slope_[j][i];
          model += amount * d_[j][i];
        }
        for (const auto& pw : powers_) model += c[k++] * pw[i];
        slope[i] = sl;
        residual[i] = p_.y[i] - model;
      }
      scale_derivatives(p_, pivot_, a.shift, a.stretch, slope, dt, de);
      std::vector<std::span<const double>> columns;
      if (shift_free_) columns.emplace_back(dt);
      if (stretch_free_) columns.emplace_back(de);
      if (o_.fit_amounts)
        for (const auto& d : d_) columns.emplace_back(d);
      for (const auto& pw : powers_) columns.emplace_back(pw);
      LeastSquaresWork work;
      least_squares(columns, residual, delta, work);
      double move_t = shift_free_ ? delta[0] : 0.0;
      double move_e = stretch_free_ ? delta[shift_free_ ? 1 : 0] : 0.0;
      bool better = false;
      for (int halving = 0; halving < 8 && !better; ++halving) {
        const double t =
            shift_free_ ? std::clamp(a.shift + move_t, o_.shift_min, o_.shift_max) : a.shift;
        const double e =
            stretch_free_ ? std::clamp(a.stretch + move_e, o_.stretch_min, o_.stretch_max) : a.stretch;
        const double trial = sum_squares(t, e);
        if (trial < ss) {
          better = true;
          const bool small = std::fabs(t - a.shift) < displacement_tolerance * p_.spacing &&
                             std::fabs(e - a.stretch) * lever_ < displacement_tolerance * p_.spacing;
          a = {t, e, trial};
          if (small) return a;
        }
        move_t *= 0.5;
        move_e *= 0.5;
      }
      if (!better) return a;
    }
    return a;
  }

  // The best alignment at R, from `start_`, in brackets of a quarter
  // resolution.
  Alignment profile(double r) {
    if (!load(r)) return {};
    Alignment a = start_;
    a.sum_squares = sum_squares(a.shift, a.stretch);
    tolerance_ = search_displacement_tolerance;
    const double dt = r / steps_per_resolution;
    a = refine(a, dt, lever_ > 0.0 ? dt / lever_ : 0.0, r);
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

  // The resolution: a logarithmic scan with the whole alignment searched
  // afresh at every node (a basin found at one resolution need not be the
  // one at another: lines closer than a resolution merge), then Brent's
  // method between the best node's neighbours, the alignment followed from
  // the best node's.
  Minimum resolution_search(double r_min, double r_max) {
    const double u_lo = std::log(r_min);
    const double u_hi = std::log(r_max);
    const auto nodes = static_cast<std::int32_t>(
        std::max(5.0, std::ceil((u_hi - u_lo) / std::log(scan_ratio)) + 1.0));
    const double du = (u_hi - u_lo) / static_cast<double>(nodes - 1);
    const auto node = [&](std::int32_t i) {
      return i == nodes - 1 ? u_hi : u_lo + du * static_cast<double>(i);
    };
    std::int32_t best = -1;
    Alignment best_alignment;
    for (std::int32_t i = 0; i < nodes; ++i) {
      if (!load(std::exp(node(i)))) continue;
      const Alignment a = coarse(std::exp(node(i)));
      if (std::isfinite(a.sum_squares) &&
          (best < 0 || a.sum_squares < best_alignment.sum_squares)) {
        best = i;
        best_alignment = a;
      }
    }
    Minimum m;
    if (best < 0) {
      m.x = 0.5 * (u_lo + u_hi);
      m.value = nan;
      return m;
    }
    start_ = best_alignment;
    const double a = best == 0 ? u_lo : node(best - 1);
    const double b = best >= nodes - 2 ? u_hi : node(best + 1);
    m = brent_minimum([&](double u) { return profile(std::exp(u)).sum_squares; }, a, b, node(best),
                      best_alignment.sum_squares, resolution_tolerance);
    m.at_lower_bound = best == 0 && m.x - u_lo <= 3.0 * resolution_tolerance;
    m.at_upper_bound = best == nodes - 1 && u_hi - m.x <= 3.0 * resolution_tolerance;
    // Brent's method keeps the start where nothing beats it; the alignment
    // follows the value it reports.
    const Alignment at_best = profile(std::exp(m.x));
    if (std::isfinite(at_best.sum_squares)) start_ = at_best;
    return m;
  }

  InstrumentFit run() {
    InstrumentFit fit;
    fit.apodization = apodization_;
    const double r_min = o_.resolution_min;
    const double r_max = o_.resolution_max;
    const Minimum best = resolution_search(r_min, r_max);
    if (!std::isfinite(best.value)) {
      fit.failure = reason_at(std::exp(best.x));
      return fit;
    }
    double r = polish(std::exp(best.x), r_min, r_max);
    if (shape_searched()) r = shape_search(r, r_min, r_max);
    fit.resolution = r;
    fit.line_shape = shape_;
    fit.resolution_at_bound = best.at_lower_bound || best.at_upper_bound ||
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
    set_scale(p_, pivot_, a.shift, a.stretch, fit);
    finish(fit, a);
    mark_bounds(p_, o_, fit);
    return fit;
  }

 private:
  bool shape_searched() const {
    for (const transform::InstrumentParameter& p : transform::instrument_parameters())
      if (o_.shape_free(p)) return true;
    return false;
  }

  // Sets line-shape parameter p to v; a field of view is applied as each
  // reference is prepared, so a new one prepares them again.
  void set_shape(const transform::InstrumentParameter& p, double v) {
    shape_.*p.field = v;
    if (p.field == &transform::LineShapeModel::field_of_view)
      for (FineReduction* ref : refs_) ref->refocus(v);
  }

  // The sum of squares at r with the alignment searched afresh over the
  // whole ranges (a field of view moves and widens the lines, a phase
  // error moves their peaks); the alignment goes to start_.
  double searched_at(double r) {
    if (!load(r)) return nan;
    const Alignment a = coarse(r);
    if (std::isfinite(a.sum_squares)) start_ = a;
    return a.sum_squares;
  }

  // The sum of squares at the best resolution for the shape as it stands:
  // a logarithmic scan of the whole range and Brent's method about its best
  // node, to shape_resolution_tolerance, the alignment searched afresh at
  // every trial; the resolution goes to `best`.
  double over_resolutions(double r_min, double r_max, double& best) {
    const double u_lo = std::log(r_min);
    const double u_hi = std::log(r_max);
    if (!(u_lo < u_hi)) {
      best = r_min;
      return searched_at(r_min);
    }
    const auto nodes = static_cast<std::int32_t>(
        std::max(5.0, std::ceil((u_hi - u_lo) / std::log(scan_ratio)) + 1.0));
    const Minimum m = scan_and_refine([&](double u) { return searched_at(std::exp(u)); }, u_lo, u_hi,
                                      nodes, shape_resolution_tolerance);
    best = std::exp(m.x);
    return m.value;
  }

  // The line-shape parameters searched, one after another in a few rounds,
  // each by a scan of its range and Brent's method around the best node,
  // the resolution searched anew at every trial (a wider field of view
  // passes for a coarser resolution: the two are found together), then the
  // resolution refined near the best. Leaves the shape and start_ at the
  // best found; returns the resolution.
  double shape_search(double r, double r_min, double r_max) {
    for (int round = 0; round < shape_rounds; ++round) {
      for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
        if (!o_.shape_free(p)) continue;
        const double lo = o_.shape_min.*p.field;
        const double hi = o_.shape_max.*p.field;
        double best_ss = std::numeric_limits<double>::infinity();
        double best_v = shape_.*p.field;
        double best_r = r;
        scan_and_refine(
            [&](double v) {
              set_shape(p, v);
              double at = r;
              const double ss = over_resolutions(r_min, r_max, at);
              if (ss < best_ss) {
                best_ss = ss;
                best_v = v;
                best_r = at;
              }
              return ss;
            },
            lo, hi, shape_scan_points, shape_tolerance * (hi - lo));
        set_shape(p, best_v);
        r = best_r;
      }
    }
    const double lo = std::max(r_min, r / resolution_reach);
    const double hi = std::min(r_max, r * resolution_reach);
    const double at_r = searched_at(r);
    if (lo < hi && std::isfinite(at_r)) {
      const Minimum m = brent_minimum([&](double u) { return searched_at(std::exp(u)); }, std::log(lo),
                                      std::log(hi), std::log(r), at_r, resolution_tolerance);
      if (m.value < at_r) r = std::exp(m.x);
    }
    searched_at(r);
    return r;
  }

  // The model's derivative in line-shape parameter p at the optimum, one
  // sided (inwards from the range's upper end). NaN where the moved
  // reduction fails. Leaves the model and the shape as they were.
  std::vector<double> shape_derivative(const transform::InstrumentParameter& p,
                                       const InstrumentFit& fit, const Alignment& a) {
    const std::size_t n = p_.x.size();
    const double v = shape_.*p.field;
    double h = shape_derivative_step * (o_.shape_max.*p.field - o_.shape_min.*p.field);
    if (v + h > o_.shape_max.*p.field) h = -h;
    const std::vector<std::vector<double>> at_v = d_;
    set_shape(p, v + h);
    const bool moved = load(fit.resolution) && evaluate(a.shift, a.stretch);
    std::vector<double> column(n);
    for (std::size_t i = 0; i < n; ++i) {
      double sum = 0.0;
      for (std::size_t j = 0; j < refs_.size(); ++j) sum += fit.amounts[j] * (d_[j][i] - at_v[j][i]);
      column[i] = moved ? sum / h : nan;
    }
    set_shape(p, v);
    d_ = at_v;
    return column;
  }

  // Scan points over `width` at most `step` apart.
  static std::int32_t scan_points(double width, double step) {
    return static_cast<std::int32_t>(
        std::clamp(std::ceil(width / step) + 1.0, 3.0, most_scan_points));
  }

  // Why the reduction at r gives no model at the points.
  std::string reason_at(double r) {
    if (!load(r)) {
      return "the reduction at resolution " + number(r) +
             " cm-1 has a transmittance at or below zero (ringing on a saturated band)";
    }
    return "the reduction does not reach every fitted point";
  }

  // Amounts, baseline, residual figures and standard errors at the optimum.
  void finish(InstrumentFit& fit, const Alignment& a) {
    if (!load(fit.resolution) || !evaluate(a.shift, a.stretch, true)) {
      fit.failure = reason_at(fit.resolution);
      return;
    }
    solve();
    take_coefficients(fit);
    const std::size_t n = p_.x.size();
    std::vector<double> residual(n), slope(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      double m = 0.0;
      for (std::size_t j = 0; j < refs_.size(); ++j) {
        m += fit.amounts[j] * d_[j][i];
        slope[i] += fit.amounts[j] * slope_[j][i];
      }
      for (std::size_t j = 0; j < powers_.size(); ++j) m += fit.baseline[j] * powers_[j][i];
      residual[i] = p_.y[i] - m;
    }
    const double ss = describe_residual(p_.y, residual, fit);
    fit.residual_shape = residual_shape(p_.x, residual, powers_);
    std::vector<double> dt, de;
    scale_derivatives(p_, pivot_, a.shift, a.stretch, slope, dt, de);
    const std::vector<double> dr = resolution_derivative(fit, a);
    std::array<std::vector<double>, transform::instrument_parameter_count> dshape;
    JacobianColumns columns;
    std::size_t k = 0;
    for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
      if (o_.shape_free(p)) {
        dshape[k] = shape_derivative(p, fit, a);
        columns.line_shape[k] = dshape[k];
      }
      ++k;
    }
    columns.resolution = dr;
    if (shift_free_) columns.shift = dt;
    if (stretch_free_) columns.stretch = de;
    if (o_.fit_amounts)
      for (const auto& d : d_) columns.amounts.emplace_back(d);
    for (const auto& pw : powers_) columns.baseline.emplace_back(pw);
    assign_standard_errors(columns, ss, pivot_, fit);
  }

  // The amounts (1 where held) and the baseline from the solved
  // coefficients.
  void take_coefficients(InstrumentFit& fit) const {
    const std::size_t k = refs_.size();
    std::size_t c = 0;
    fit.amounts.assign(k, 1.0);
    if (o_.fit_amounts)
      for (std::size_t j = 0; j < k; ++j) fit.amounts[j] = coefficients_[c++];
    fit.baseline.assign(powers_.size(), 0.0);
    for (std::size_t j = 0; j < powers_.size(); ++j) fit.baseline[j] = coefficients_[c++];
  }

  // The model's derivative in R at the optimum, taken inside the step of
  // the optimum (one sided, towards the step's larger part); for an
  // apodization that changes in steps, which is flat within one, as the
  // secant across one step, whose width goes to fit.resolution_step. NaN
  // where the moved reduction fails. Leaves the model as it was.
  std::vector<double> resolution_derivative(InstrumentFit& fit, const Alignment& a) {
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
    const bool moved = load(r + h) && evaluate(a.shift, a.stretch);
    for (std::size_t i = 0; i < n; ++i) {
      double v = 0.0;
      for (std::size_t j = 0; j < k; ++j) v += fit.amounts[j] * (d_[j][i] - at_r[j][i]);
      dr[i] = moved ? v / h : nan;
    }
    d_ = at_r;
    return dr;
  }

  std::span<FineReduction* const> refs_;
  const FittedPoints& p_;
  const InstrumentRanges& o_;
  double need_lo_;
  double need_hi_;
  std::int32_t apodization_;
  // The line shape of every reduction: the apodization and the line-shape
  // parameters where they stand.
  transform::LineShapeModel shape_;
  // The reduction changes only in steps of R (the boxcar's: flat up to L).
  bool in_steps_;
  double pivot_ = 0.0;  // of the scale, cm-1 (fit_core.h)
  // How far from the pivot the farthest points lie: a stretch moves them by
  // this much times its change.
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
