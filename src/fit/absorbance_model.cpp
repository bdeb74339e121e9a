#include "fit/absorbance_model.h"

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
// Gauss-Newton steps at one resolution, and the relative change of every
// amount below which they stop.
constexpr int most_steps = 8;
constexpr double amount_tolerance = 1e-7;
// Relative step of the amounts' and the resolution's derivatives.
constexpr double amount_step = 1e-4;
constexpr double derivative_step = 1e-3;
// The resolution is sought within this factor of the linear form's, to
// this relative tolerance.
constexpr double resolution_reach = 1.15;
constexpr double resolution_tolerance = 1e-4;
// A line-shape parameter searched is sought within this fraction of its
// range's width either way of the linear form's, to this fraction of that
// width; its derivative's step, the same fraction as the linear form's.
constexpr double shape_reach = 0.125;
constexpr double shape_tolerance = 1e-4;
constexpr double shape_derivative_step = 1e-3;
// References whose first points lie within this fraction of a step of each
// other are on the same grid: only rounding separates them.
constexpr double same_start = 1e-9;

// The model's pieces at one resolution for the current amounts.
class Evaluator {
 public:
  Evaluator(CommonGrid& grid, const FittedPoints& points, const InstrumentRanges& ranges,
            double band_lo, double band_hi, double finest, double need_lo, double need_hi,
            FineReduction& work)
      : grid_(grid), p_(points), o_(ranges), band_lo_(band_lo), band_hi_(band_hi),
        finest_(finest), need_lo_(need_lo), need_hi_(need_hi), work_(work),
        powers_(baseline_columns(points, ranges.baseline_degree)),
        pivot_(scale_pivot(points, ranges)) {}

  // The reduced mixture at the points into `out` (and its slopes in sigma
  // into `slopes` when given), for the shift t at the pivot; false when the
  // reduction fails.
  bool model(std::span<const double> amounts, double r, std::int32_t w, double shift,
             double stretch, std::vector<double>& out, std::vector<double>* slopes = nullptr) {
    const std::vector<double>& mix = grid_.mixture(amounts);
    work_.prepare(grid_.x(), mix, grid_.spacing(), band_lo_, band_hi_, finest_, shape.field_of_view);
    transform::LineShapeModel with = shape;
    with.apodization = w;
    const UniformGrid g = work_.reduce(r, with, output_spacing_for(p_.spacing, r), need_lo_, need_hi_);
    if (g.y.empty()) return false;
    out.resize(p_.x.size());
    if (slopes) slopes->resize(p_.x.size());
    for (std::size_t i = 0; i < p_.x.size(); ++i) {
      const double sigma = sigma_about(p_.x[i], pivot_, shift, stretch);
      if (!interpolable(g, sigma)) return false;
      const CubicValue v = interpolate(g, sigma);
      out[i] = v.value;
      if (slopes) (*slopes)[i] = v.slope;
    }
    return true;
  }

  // The sum of squares at these parameters, the baseline solved; NaN when
  // the reduction fails. `m0` and `slopes` receive the reduced mixture.
  double sum_squares(std::span<const double> amounts, double r, std::int32_t w, double shift,
                     double stretch, std::vector<double>& m0, std::vector<double>& slopes,
                     std::vector<double>& baseline) {
    if (!model(amounts, r, w, shift, stretch, m0, &slopes)) return nan;
    std::vector<double> target(m0.size());
    for (std::size_t i = 0; i < m0.size(); ++i) target[i] = p_.y[i] - m0[i];
    std::vector<std::span<const double>> columns;
    for (const auto& c : powers_) columns.emplace_back(c);
    return least_squares(columns, target, baseline, ls_);
  }

  // Gauss-Newton on the amounts, shift and stretch together (the baseline
  // solved with each step) at resolution r, from the values in `a`, which
  // it updates; a step that does not lower the sum of squares is halved.
  // Returns the sum of squares, NaN when a reduction fails.
  struct Point {
    std::vector<double> amounts;
    double shift = 0.0;  // at the pivot
    double stretch = 0.0;
    std::vector<double> baseline;
  };
  double solve_at(double r, std::int32_t w, Point& a, int steps = most_steps) {
    const std::size_t k = a.amounts.size();
    const std::size_t n = p_.x.size();
    std::vector<double> m0, slopes, mj, mslopes, trial_base;
    double ss = sum_squares(a.amounts, r, w, a.shift, a.stretch, m0, slopes, a.baseline);
    if (!std::isfinite(ss)) return nan;
    const bool shift_free = o_.shift_free();
    const bool stretch_free = o_.stretch_free();
    std::vector<std::vector<double>> jac(k);
    std::vector<double> ds, de, target(n), delta;
    for (int step = 0; step < steps; ++step) {
      std::vector<std::span<const double>> columns;
      scale_derivatives(p_, pivot_, a.shift, a.stretch, slopes, ds, de);
      for (std::size_t i = 0; i < n; ++i) target[i] = p_.y[i] - m0[i];
      if (shift_free) columns.emplace_back(ds);
      if (stretch_free) columns.emplace_back(de);
      if (o_.fit_amounts) {
        for (std::size_t j = 0; j < k; ++j) {
          std::vector<double> moved = a.amounts;
          const double h = amount_step * std::max(std::fabs(a.amounts[j]), 1e-2);
          moved[j] += h;
          if (!model(moved, r, w, a.shift, a.stretch, mj)) return nan;
          jac[j].resize(n);
          for (std::size_t i = 0; i < n; ++i) jac[j][i] = (mj[i] - m0[i]) / h;
          columns.emplace_back(jac[j]);
        }
      }
      for (const auto& c : powers_) columns.emplace_back(c);
      least_squares(columns, target, delta, ls_);
      std::size_t c = 0;
      const double move_s = shift_free ? delta[c++] : 0.0;
      const double move_e = stretch_free ? delta[c++] : 0.0;
      std::vector<double> move_a(k, 0.0);
      if (o_.fit_amounts)
        for (std::size_t j = 0; j < k; ++j) move_a[j] = delta[c++];
      bool better = false;
      double f = 1.0;
      Point trial;
      double trial_ss = nan;
      for (int halving = 0; halving < 8 && !better; ++halving, f *= 0.5) {
        trial = a;
        trial.shift =
            shift_free ? std::clamp(a.shift + f * move_s, o_.shift_min, o_.shift_max) : a.shift;
        trial.stretch = stretch_free ? std::clamp(a.stretch + f * move_e, o_.stretch_min,
                                                  o_.stretch_max)
                                     : a.stretch;
        for (std::size_t j = 0; j < k; ++j) trial.amounts[j] += f * move_a[j];
        trial_ss = sum_squares(trial.amounts, r, w, trial.shift, trial.stretch, mj, mslopes,
                               trial.baseline);
        better = trial_ss < ss;
      }
      if (!better) break;
      bool small = true;
      for (std::size_t j = 0; j < k; ++j) {
        if (std::fabs(trial.amounts[j] - a.amounts[j]) >
            amount_tolerance * std::max(std::fabs(trial.amounts[j]), 1e-3))
          small = false;
      }
      a = trial;
      ss = trial_ss;
      m0.swap(mj);
      slopes.swap(mslopes);
      if (small) break;
    }
    return ss;
  }

  const std::vector<std::vector<double>>& powers() const { return powers_; }
  double pivot() const { return pivot_; }

  // The line-shape parameters of every model (its apodization is the one
  // each call gives).
  transform::LineShapeModel shape;

 private:
  CommonGrid& grid_;
  const FittedPoints& p_;
  const InstrumentRanges& o_;
  double band_lo_, band_hi_, finest_, need_lo_, need_hi_;
  FineReduction& work_;
  std::vector<std::vector<double>> powers_;
  double pivot_;
  LeastSquaresWork ls_;
};

}  // namespace

CommonGrid::CommonGrid(std::span<const ReferenceSpectrum> references) {
  std::size_t finest = 0;
  for (std::size_t j = 1; j < references.size(); ++j)
    if (references[j].spacing < references[finest].spacing) finest = j;
  const ReferenceSpectrum& f = references[finest];
  x_.assign(f.x.begin(), f.x.end());
  spacing_ = f.spacing;
  for (const ReferenceSpectrum& r : references) {
    std::vector<double> a(x_.size(), 0.0);
    const bool same = r.x.size() == x_.size() && r.spacing == spacing_ &&
                      std::fabs(r.x.front() - x_.front()) <= same_start * spacing_;
    if (same) {
      std::copy(r.y.begin(), r.y.end(), a.begin());
    } else {
      // Linear interpolation; 0 outside the reference's range.
      const double step = r.spacing;
      for (std::size_t i = 0; i < x_.size(); ++i) {
        const double t = (x_[i] - r.x.front()) / step;
        if (!(t >= 0.0) || t > static_cast<double>(r.x.size() - 1)) continue;
        const auto i0 = std::min(static_cast<std::size_t>(t), r.x.size() - 2);
        const double f0 = t - static_cast<double>(i0);
        a[i] = r.y[i0] + f0 * (r.y[i0 + 1] - r.y[i0]);
      }
    }
    a_.push_back(std::move(a));
  }
  sum_.resize(x_.size());
}

const std::vector<double>& CommonGrid::mixture(std::span<const double> amounts) {
  std::fill(sum_.begin(), sum_.end(), 0.0);
  for (std::size_t j = 0; j < a_.size() && j < amounts.size(); ++j) {
    const double w = amounts[j];
    for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += w * a_[j][i];
  }
  return sum_;
}

namespace {

constexpr const char* reduction_failed = "the reduction of the mixture has a transmittance at or below zero";

// The resolution: Brent's method near the linear form's, each trial from
// the values found so far (a few steps each). `at` and `ss` follow the
// better resolution; false when the reduction there fails.
bool refine_resolution(Evaluator& ev, const InstrumentRanges& ranges, Evaluator::Point& at, double& ss,
                       InstrumentFit& fit) {
  double r = fit.resolution;
  const double lo = std::max(ranges.resolution_min, r / resolution_reach);
  const double hi = std::min(ranges.resolution_max, r * resolution_reach);
  if (lo < hi) {
    const Evaluator::Point start = at;
    const Minimum m = brent_minimum(
        [&](double u) {
          Evaluator::Point trial = start;
          return ev.solve_at(std::exp(u), fit.apodization, trial, 2);
        },
        std::log(lo), std::log(hi), std::log(r), ss, resolution_tolerance);
    if (m.value < ss) {
      r = std::exp(m.x);
      ss = ev.solve_at(r, fit.apodization, at);
      if (!std::isfinite(ss)) {
        fit.failure = reduction_failed;
        return false;
      }
    }
  }
  fit.resolution = r;
  return true;
}

// The line-shape parameters searched: Brent's method for each within
// shape_reach of the linear form's value, each trial from the values found
// so far (a few steps each). `at` and `ss` follow the better values; false
// when the reduction there fails.
bool refine_shape(Evaluator& ev, const InstrumentRanges& ranges, Evaluator::Point& at, double& ss,
                  InstrumentFit& fit) {
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (!ranges.shape_free(p)) continue;
    const double lo = ranges.shape_min.*p.field;
    const double hi = ranges.shape_max.*p.field;
    const double v = ev.shape.*p.field;
    const double a = std::max(lo, v - shape_reach * (hi - lo));
    const double b = std::min(hi, v + shape_reach * (hi - lo));
    if (!(a < b)) continue;
    const Evaluator::Point start = at;
    const Minimum m = brent_minimum(
        [&](double u) {
          ev.shape.*p.field = u;
          Evaluator::Point trial = start;
          return ev.solve_at(fit.resolution, fit.apodization, trial, 2);
        },
        a, b, v, ss, shape_tolerance * (hi - lo));
    ev.shape.*p.field = v;
    if (m.value < ss) {
      ev.shape.*p.field = m.x;
      ss = ev.solve_at(fit.resolution, fit.apodization, at);
      if (!std::isfinite(ss)) {
        fit.failure = reduction_failed;
        return false;
      }
    }
  }
  fit.line_shape = ev.shape;
  fit.line_shape.apodization = fit.apodization;
  return true;
}

// The standard errors of every fitted parameter at the optimum, from the
// model's derivatives there (`slopes`: its slope in wavenumber) and the
// residual's sum of squares `ss`. A derivative whose moved reduction fails
// is NaN, and so are the errors it touches: they cannot be determined.
void fill_standard_errors(Evaluator& ev, const FittedPoints& points, const InstrumentRanges& ranges,
                          const Evaluator::Point& at, const std::vector<double>& m0,
                          const std::vector<double>& slopes, double ss, InstrumentFit& fit) {
  const std::size_t n = points.x.size();
  const std::vector<double>& amounts = fit.amounts;
  const double r = fit.resolution;
  std::vector<double> moved, dt, de, dr(n);
  scale_derivatives(points, ev.pivot(), at.shift, at.stretch, slopes, dt, de);
  // An apodization flat to its end (the boxcar) changes the reduction only
  // in steps of R: its secant across one.
  const double h = transform::flat_to_the_end(fit.apodization) && fit.resolution_step > 0.0
                       ? fit.resolution_step
                       : derivative_step * r;
  const bool ok = ev.model(amounts, r + h, fit.apodization, at.shift, at.stretch, moved);
  for (std::size_t i = 0; i < n; ++i) dr[i] = ok ? (moved[i] - m0[i]) / h : nan;
  std::vector<std::vector<double>> jac(amounts.size());
  JacobianColumns columns;
  columns.resolution = dr;
  if (ranges.shift_free()) columns.shift = dt;
  if (ranges.stretch_free()) columns.stretch = de;
  if (ranges.fit_amounts) {
    for (std::size_t j = 0; j < amounts.size(); ++j) {
      std::vector<double> a = amounts;
      const double step = amount_step * std::max(std::fabs(a[j]), 1e-2);
      a[j] += step;
      jac[j].assign(n, nan);
      if (ev.model(a, r, fit.apodization, at.shift, at.stretch, moved))
        for (std::size_t i = 0; i < n; ++i) jac[j][i] = (moved[i] - m0[i]) / step;
      columns.amounts.emplace_back(jac[j]);
    }
  }
  for (const auto& c : ev.powers()) columns.baseline.emplace_back(c);
  // Each line-shape parameter searched: one sided, inwards from its
  // range's upper end.
  std::array<std::vector<double>, transform::instrument_parameter_count> dshape;
  std::size_t k = 0;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (ranges.shape_free(p)) {
      const double v = ev.shape.*p.field;
      const double top = ranges.shape_max.*p.field;
      double step = shape_derivative_step * (top - ranges.shape_min.*p.field);
      if (v + step > top) step = -step;
      ev.shape.*p.field = v + step;
      dshape[k].assign(n, nan);
      if (ev.model(amounts, r, fit.apodization, at.shift, at.stretch, moved))
        for (std::size_t i = 0; i < n; ++i) dshape[k][i] = (moved[i] - m0[i]) / step;
      ev.shape.*p.field = v;
      columns.line_shape[k] = dshape[k];
    }
    ++k;
  }
  assign_standard_errors(columns, ss, ev.pivot(), fit);
}

}  // namespace

void refine_in_absorbance(CommonGrid& grid, const FittedPoints& points,
                          const InstrumentRanges& ranges, double band_lo, double band_hi,
                          double finest_spacing, double need_lo, double need_hi, InstrumentFit& fit,
                          FineReduction& work) {
  if (fit.failed()) return;
  Evaluator ev(grid, points, ranges, band_lo, band_hi, finest_spacing, need_lo, need_hi, work);
  ev.shape = fit.line_shape;
  Evaluator::Point at{fit.amounts, fit.shift + fit.stretch * ev.pivot(), fit.stretch, {}};
  double ss = ev.solve_at(fit.resolution, fit.apodization, at);
  if (!std::isfinite(ss)) {
    fit.failure = reduction_failed;
    return;
  }
  if (!refine_resolution(ev, ranges, at, ss, fit)) return;
  if (!refine_shape(ev, ranges, at, ss, fit)) return;
  fit.amounts = at.amounts;
  fit.baseline = at.baseline;
  set_scale(points, ev.pivot(), at.shift, at.stretch, fit);
  mark_bounds(points, ranges, fit);

  // Residual figures and standard errors at the optimum.
  std::vector<double> m0, slopes;
  if (!ev.model(fit.amounts, fit.resolution, fit.apodization, at.shift, at.stretch, m0, &slopes)) {
    fit.failure = reduction_failed;
    return;
  }
  const std::size_t n = points.x.size();
  std::vector<double> residual(n);
  const auto& powers = ev.powers();
  for (std::size_t i = 0; i < n; ++i) {
    double v = m0[i];
    for (std::size_t j = 0; j < powers.size(); ++j) v += fit.baseline[j] * powers[j][i];
    residual[i] = points.y[i] - v;
  }
  ss = describe_residual(points.y, residual, fit);
  fit.residual_shape = residual_shape(points.x, residual, powers);
  fill_standard_errors(ev, points, ranges, at, m0, slopes, ss, fit);
}

}  // namespace fit
