#include "fit/absorbance_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fit/brent_minimum.h"
#include "fit/least_squares.h"
#include "fit/normal_matrix.h"
#include "fit/uniform_cubic.h"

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
constexpr double resolution_tolerance = 1e-5;

// The model's pieces at one resolution for the current amounts.
class Evaluator {
 public:
  Evaluator(CommonGrid& grid, const FittedPoints& points, const InstrumentRanges& ranges,
            double band_lo, double band_hi, double finest, double need_lo, double need_hi,
            FineReduction& work)
      : grid_(grid), p_(points), o_(ranges), band_lo_(band_lo), band_hi_(band_hi),
        finest_(finest), need_lo_(need_lo), need_hi_(need_hi), work_(work) {
    const std::size_t n = p_.x.size();
    const double centre = 0.5 * (p_.x.front() + p_.x.back());
    const double half = 0.5 * (p_.x.back() - p_.x.front());
    for (std::int32_t k = 0; k <= o_.baseline_degree; ++k) {
      std::vector<double> column(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double u = half > 0.0 ? (p_.x[i] - centre) / half : 0.0;
        double v = 1.0;
        for (std::int32_t j = 0; j < k; ++j) v *= u;
        column[i] = v;
      }
      powers_.push_back(std::move(column));
    }
  }

  // The reduced mixture at the points into `out` (and its slopes in sigma
  // into `slopes` when given); false when the reduction fails.
  bool model(std::span<const double> amounts, double r, std::int32_t w, double shift,
             double stretch, std::vector<double>& out, std::vector<double>* slopes = nullptr) {
    const std::vector<double>& mix = grid_.mixture(amounts);
    work_.prepare(grid_.x(), mix, grid_.spacing(), band_lo_, band_hi_, finest_);
    const UniformGrid g = work_.reduce(r, w, output_spacing_for(p_.spacing, r), need_lo_, need_hi_);
    if (g.y.empty()) return false;
    out.resize(p_.x.size());
    if (slopes) slopes->resize(p_.x.size());
    for (std::size_t i = 0; i < p_.x.size(); ++i) {
      const double sigma = reference_wavenumber(p_.x[i], shift, stretch);
      if (!interpolable(g, sigma)) return false;
      const CubicValue v = interpolate(g, sigma);
      out[i] = v.value;
      if (slopes) (*slopes)[i] = v.slope;
    }
    return true;
  }

  // Gauss-Newton on the amounts (the baseline solved with each step) at
  // resolution r, from `amounts`, which it updates; the sum of squares at
  // the end, NaN when a reduction fails.
  double amounts_at(double r, const InstrumentFit& f, std::vector<double>& amounts,
                    std::vector<double>& baseline, int steps = most_steps) {
    const std::size_t k = amounts.size();
    std::vector<double> m0, mj;
    std::vector<std::vector<double>> jac(k);
    std::vector<double> target(p_.x.size());
    std::vector<double> coefficients;
    double ss = nan;
    for (int step = 0; step <= steps; ++step) {
      if (!model(amounts, r, f.apodization, f.shift, f.stretch, m0)) return nan;
      for (std::size_t i = 0; i < target.size(); ++i) target[i] = p_.y[i] - m0[i];
      std::vector<std::span<const double>> columns;
      const bool last = step == steps;
      if (o_.fit_amounts && !last) {
        for (std::size_t j = 0; j < k; ++j) {
          std::vector<double> moved = amounts;
          const double h = amount_step * std::max(std::fabs(amounts[j]), 1e-2);
          moved[j] += h;
          if (!model(moved, r, f.apodization, f.shift, f.stretch, mj)) return nan;
          jac[j].resize(mj.size());
          for (std::size_t i = 0; i < mj.size(); ++i) jac[j][i] = (mj[i] - m0[i]) / h;
          columns.emplace_back(jac[j]);
        }
      }
      for (const auto& c : powers_) columns.emplace_back(c);
      ss = least_squares(columns, target, coefficients, ls_);
      std::size_t c = 0;
      bool converged = true;
      if (o_.fit_amounts && !last) {
        for (std::size_t j = 0; j < k; ++j) {
          const double delta = coefficients[c++];
          amounts[j] += delta;
          if (std::fabs(delta) > amount_tolerance * std::max(std::fabs(amounts[j]), 1e-3))
            converged = false;
        }
      }
      baseline.assign(powers_.size(), 0.0);
      for (std::size_t j = 0; j < powers_.size(); ++j) baseline[j] = coefficients[c++];
      if (last || !o_.fit_amounts) break;
      // Converged amounts: one more pass only settles the baseline.
      if (converged) steps = step + 1;
    }
    return ss;
  }

  const std::vector<std::vector<double>>& powers() const { return powers_; }

 private:
  CommonGrid& grid_;
  const FittedPoints& p_;
  const InstrumentRanges& o_;
  double band_lo_, band_hi_, finest_, need_lo_, need_hi_;
  FineReduction& work_;
  std::vector<std::vector<double>> powers_;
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
                      std::fabs(r.x.front() - x_.front()) <= 1e-9 * spacing_;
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

void refine_in_absorbance(CommonGrid& grid, const FittedPoints& points,
                          const InstrumentRanges& ranges, double band_lo, double band_hi,
                          double finest_spacing, double need_lo, double need_hi, InstrumentFit& fit,
                          FineReduction& work) {
  if (fit.failed()) return;
  Evaluator ev(grid, points, ranges, band_lo, band_hi, finest_spacing, need_lo, need_hi, work);
  std::vector<double> amounts = fit.amounts;
  std::vector<double> baseline;
  double ss = ev.amounts_at(fit.resolution, fit, amounts, baseline);
  if (!std::isfinite(ss)) {
    fit.failure = "the reduction of the mixture has a transmittance at or below zero";
    return;
  }
  // The resolution: Brent's method near the linear form's, each trial from
  // the amounts found so far (a few steps each).
  double r = fit.resolution;
  const double lo = std::max(ranges.resolution_min, r / resolution_reach);
  const double hi = std::min(ranges.resolution_max, r * resolution_reach);
  if (lo < hi) {
    std::vector<double> start = amounts;
    const Minimum m = brent_minimum(
        [&](double u) {
          std::vector<double> a = start;
          std::vector<double> b;
          return ev.amounts_at(std::exp(u), fit, a, b, 2);
        },
        std::log(lo), std::log(hi), std::log(r), ss, resolution_tolerance);
    if (m.value < ss) {
      r = std::exp(m.x);
      ss = ev.amounts_at(r, fit, amounts, baseline);
      if (!std::isfinite(ss)) {
        fit.failure = "the reduction of the mixture has a transmittance at or below zero";
        return;
      }
    }
    fit.resolution_at_bound = fit.resolution_at_bound ||
                              r <= ranges.resolution_min * (1.0 + 1e-3) ||
                              r >= ranges.resolution_max * (1.0 - 1e-3);
  }
  fit.resolution = r;
  fit.amounts = amounts;
  fit.baseline = baseline;

  // Residual figures and standard errors at the optimum.
  const std::size_t n = points.x.size();
  std::vector<double> m0, slopes, moved;
  ev.model(amounts, r, fit.apodization, fit.shift, fit.stretch, m0, &slopes);
  std::vector<double> residual(n);
  const auto& powers = ev.powers();
  for (std::size_t i = 0; i < n; ++i) {
    double v = m0[i];
    for (std::size_t j = 0; j < powers.size(); ++j) v += baseline[j] * powers[j][i];
    residual[i] = points.y[i] - v;
  }
  double mean = 0.0;
  for (double v : points.y) mean += v;
  mean /= static_cast<double>(n);
  double total = 0.0, lag = 0.0;
  ss = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    total += (points.y[i] - mean) * (points.y[i] - mean);
    ss += residual[i] * residual[i];
    if (i + 1 < n) lag += residual[i] * residual[i + 1];
  }
  fit.sum_squares = ss;
  fit.rms = std::sqrt(ss / static_cast<double>(n));
  fit.r_squared = 1.0 - ss / total;
  fit.residual_correlation = ss > 0.0 ? lag / ss : 0.0;

  const double e1 = 1.0 + fit.stretch;
  std::vector<double> dr(n), ds(n), de(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double sigma = reference_wavenumber(points.x[i], fit.shift, fit.stretch);
    ds[i] = -slopes[i] / e1;
    de[i] = -slopes[i] * sigma / e1;
  }
  // The boxcar is flat within a step of its end: its secant across one.
  const double h = fit.apodization == 0 && fit.resolution_step > 0.0 ? fit.resolution_step
                                                                     : derivative_step * r;
  const bool ok = ev.model(amounts, r + h, fit.apodization, fit.shift, fit.stretch, moved);
  for (std::size_t i = 0; i < n; ++i) dr[i] = ok ? (moved[i] - m0[i]) / h : nan;
  std::vector<std::vector<double>> jac(amounts.size());
  std::vector<std::span<const double>> columns;
  std::vector<double*> errors;
  columns.emplace_back(dr);
  errors.push_back(&fit.resolution_error);
  if (ranges.max_shift > 0.0) {
    columns.emplace_back(ds);
    errors.push_back(&fit.shift_error);
  }
  if (ranges.stretch_max > ranges.stretch_min) {
    columns.emplace_back(de);
    errors.push_back(&fit.stretch_error);
  }
  fit.amount_errors.assign(amounts.size(), 0.0);
  if (ranges.fit_amounts) {
    for (std::size_t j = 0; j < amounts.size(); ++j) {
      std::vector<double> a = amounts;
      const double step = amount_step * std::max(std::fabs(a[j]), 1e-2);
      a[j] += step;
      if (!ev.model(a, r, fit.apodization, fit.shift, fit.stretch, moved)) moved = m0;
      jac[j].resize(n);
      for (std::size_t i = 0; i < n; ++i) jac[j][i] = (moved[i] - m0[i]) / step;
      columns.emplace_back(jac[j]);
      errors.push_back(&fit.amount_errors[j]);
    }
  }
  fit.baseline_errors.assign(powers.size(), 0.0);
  for (std::size_t j = 0; j < powers.size(); ++j) {
    columns.emplace_back(powers[j]);
    errors.push_back(&fit.baseline_errors[j]);
  }
  const std::size_t p = columns.size();
  const double sigma2 = n > p ? ss / static_cast<double>(n - p) : nan;
  const std::vector<double> se = standard_errors(columns, sigma2);
  for (std::size_t j = 0; j < p; ++j) *errors[j] = se[j];
}

}  // namespace fit
