/*
 * Supplies the arithmetic shared by the fits and turns a finished fit's residual and derivative
 * columns into the figures stored in InstrumentFit. That struct carries results from one step to
 * the next, so order matters. set_scale and describe_residual come before assign_standard_errors,
 * which reads the centre and divides by the correlation time they store. mark_bounds also follows
 * set_scale, because it recovers the pivot's displacement from the stored shift and stretch.
 */
#include "fit/fit_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fit/normal_matrix.h"

namespace fit {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The points must be non-empty and in ascending order, since the two end entries stand for the
// extremes.
double centre_of(const FittedPoints& points) { return 0.5 * (points.x.front() + points.x.back()); }

// The residual's integrated autocorrelation time, in points: 1 + 2 sum_k
// rho_k over the lags whose pairs rho_2m + rho_2m+1 stay positive (Geyer's
// initial positive sequence), at most most_lags of them. Noise gives about
// 1; a misfit spanning many points, about the points it spans.
constexpr std::size_t most_lags = 1000;

double correlation_time(std::span<const double> residual, double ss) {
  const std::size_t n = residual.size();
  // The negated test also catches a NaN sum, and a zero sum never reaches the division in rho.
  if (!(ss > 0.0) || n < 4) return 1.0;
  const auto rho = [&](std::size_t k) {
    double sum = 0.0;
    for (std::size_t i = 0; i + k < n; ++i) sum += residual[i] * residual[i + k];
    return sum / ss;
  };
  // tau = -1 + 2 sum_m (rho_2m + rho_2m+1), rho_0 = 1.
  double tau = -1.0;
  const std::size_t last = std::min(n / 2, most_lags);
  // Both lags of a pair must fit within the limit. With rho_1 = 0.5, rho_2 = 0.2 and rho_3 = 0.1,
  // tau goes from -1 to 2 and then to 2.6.
  for (std::size_t k = 0; k + 1 <= last; k += 2) {
    const double pair = (k == 0 ? 1.0 : rho(k)) + rho(k + 1);
    if (!(pair > 0.0)) break;
    tau += 2.0 * pair;
  }
  // An alternating residual can sum below 1: rho_1 = -0.5 alone gives 0. The floor keeps it from
  // counting as more observations than there are points.
  return std::max(tau, 1.0);
}

}  // namespace

transform::LineShapeModel InstrumentRanges::start_shape(std::int32_t apodization) const {
  transform::LineShapeModel shape = shape_min;
  shape.apodization = apodization;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters())
    shape.*p.field = std::clamp(0.0, shape_min.*p.field, shape_max.*p.field);
  return shape;
}

// mark_bounds calls this again to undo set_scale, so the pivot passed there must come from the
// same points and ranges.
double scale_pivot(const FittedPoints& points, const InstrumentRanges& ranges) {
  return ranges.shift_free() ? centre_of(points) : 0.0;
}

// For points from 1000 to 1200 this is 100 about their centre, but 1200 about 0.
double scale_lever(const FittedPoints& points, double pivot) {
  return std::max(std::fabs(points.x.front() - pivot), std::fabs(points.x.back() - pivot));
}

std::vector<std::vector<double>> baseline_columns(const FittedPoints& points, std::int32_t degree) {
  const std::size_t n = points.x.size();
  const double centre = centre_of(points);
  const double half = 0.5 * (points.x.back() - points.x.front());
  std::vector<std::vector<double>> columns;
  for (std::int32_t k = 0; k <= degree; ++k) {
    std::vector<double> column(n);
    for (std::size_t i = 0; i < n; ++i) {
      // If all points share one wavenumber, u is 0 rather than a division by zero.
      const double u = half > 0.0 ? (points.x[i] - centre) / half : 0.0;
      double v = 1.0;
      for (std::int32_t j = 0; j < k; ++j) v *= u;
      column[i] = v;
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

void scale_derivatives(const FittedPoints& points, double pivot, double t, double e,
                       std::span<const double> slope, std::vector<double>& dt,
                       std::vector<double>& de) {
  const std::size_t n = points.x.size();
  dt.resize(n);
  de.resize(n);
  const double e1 = 1.0 + e;
  for (std::size_t i = 0; i < n && i < slope.size(); ++i) {
    // sigma = p + (x - p - t) / (1 + e): d sigma / dt = -1 / (1 + e),
    // d sigma / de = -(sigma - p) / (1 + e).
    const double sigma = sigma_about(points.x[i], pivot, t, e);
    dt[i] = -slope[i] / e1;
    de[i] = -slope[i] * (sigma - pivot) / e1;
  }
}

// Putting sigma = 0 into the scale equation gives the displacement t - e p; putting sigma = centre
// gives t + e (centre - p). With p = 1000, t = 0.1 and e = 2e-4, the shift at 0 is -0.1.
void set_scale(const FittedPoints& points, double pivot, double t, double e, InstrumentFit& fit) {
  fit.stretch = e;
  fit.shift = t - e * pivot;
  fit.centre = centre_of(points);
  fit.centre_shift = t + e * (fit.centre - pivot);
}

double describe_residual(std::span<const double> measured, std::span<const double> residual,
                         InstrumentFit& fit) {
  const std::size_t n = std::min(measured.size(), residual.size());
  double mean = 0.0;
  for (std::size_t i = 0; i < n; ++i) mean += measured[i];
  mean /= static_cast<double>(n);
  double total = 0.0, ss = 0.0, lag = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    total += (measured[i] - mean) * (measured[i] - mean);
    ss += residual[i] * residual[i];
    if (i + 1 < n) lag += residual[i] * residual[i + 1];
  }
  fit.sum_squares = ss;
  fit.rms = std::sqrt(ss / static_cast<double>(n));
  // Negative when the model does worse than the plain mean. A flat spectrum would make total zero;
  // choose_points refuses one.
  fit.r_squared = 1.0 - ss / total;
  fit.residual_correlation = ss > 0.0 ? lag / ss : 0.0;
  fit.correlation_time = correlation_time(residual.first(n), ss);
  return ss;
}

double independent_residuals(std::size_t n, double rho) {
  const double r = std::clamp(rho, 0.0, 1.0);
  // For example, 300 residuals with rho = 0.5 count as 100; rho = 1 would give 0, hence the floor.
  return std::max(static_cast<double>(n) * (1.0 - r) / (1.0 + r), 1.0);
}

bool detected(double amount, double error) {
  return std::isfinite(error) && std::fabs(amount) > detection_uncertainties * error;
}

void assign_standard_errors(const JacobianColumns& j, double ss, double pivot, InstrumentFit& fit) {
  // The two lists grow in step: entry k of errors receives the root of the covariance's diagonal
  // element k.
  std::vector<std::span<const double>> columns;
  std::vector<double*> errors;
  // The resolution's column comes first when it is fitted; held, its error is 0.
  const bool resolution_free = !j.resolution.empty();
  if (resolution_free) {
    columns.push_back(j.resolution);
    errors.push_back(&fit.resolution_error);
  } else {
    fit.resolution_error = 0.0;
  }
  const bool shift_free = !j.shift.empty();
  const bool stretch_free = !j.stretch.empty();
  double t_error = 0.0;
  if (shift_free) {
    columns.push_back(j.shift);
    errors.push_back(&t_error);
  }
  if (stretch_free) {
    columns.push_back(j.stretch);
    errors.push_back(&fit.stretch_error);
  }
  // Sized before pointers to its elements are taken; resizing it later would leave those pointers
  // dangling.
  fit.amount_errors.assign(fit.amounts.size(), 0.0);
  for (std::size_t k = 0; k < j.amounts.size() && k < fit.amounts.size(); ++k) {
    columns.push_back(j.amounts[k]);
    errors.push_back(&fit.amount_errors[k]);
  }
  fit.baseline_errors.assign(fit.baseline.size(), 0.0);
  for (std::size_t k = 0; k < j.baseline.size() && k < fit.baseline.size(); ++k) {
    columns.push_back(j.baseline[k]);
    errors.push_back(&fit.baseline_errors[k]);
  }
  // The line-shape parameters come last: the shift's and the stretch's
  // places above stay those the shift's errors below read.
  fit.line_shape_error.fill(0.0);
  for (std::size_t k = 0; k < j.line_shape.size(); ++k) {
    if (j.line_shape[k].empty()) continue;
    columns.push_back(j.line_shape[k]);
    errors.push_back(&fit.line_shape_error[k]);
  }
  std::size_t n = 0;
  for (const std::span<const double> column : columns) n = std::max(n, column.size());
  const std::size_t p = columns.size();
  fit.independent_points = std::max(static_cast<double>(n) / fit.correlation_time, 1.0);
  // With n = 1000 and a correlation time of 5, the variance grows fivefold. The n > p test also
  // keeps the unsigned n - p from wrapping.
  const double sigma2 =
      n > p ? ss / static_cast<double>(n - p) * (static_cast<double>(n) / fit.independent_points)
            : nan;
  const std::vector<double> c = covariance(columns, sigma2);
  for (std::size_t k = 0; k < p; ++k) {
    const double v = c[k * p + k];
    *errors[k] = v >= 0.0 ? std::sqrt(v) : nan;
  }
  // The error of t + a e from t's and e's covariance (the columns after
  // the resolution's).
  const std::size_t it = resolution_free ? 1 : 0;
  // Var(t + a e) = Var(t) + 2a Cov(t, e) + a^2 Var(e). With errors 0.003 and 4e-6, no covariance
  // and a = -1000, the result is 0.005. If the shift is held, the stretch takes its column's
  // place.
  const auto along = [&](double a) {
    if (!stretch_free) return t_error;
    const std::size_t ie = shift_free ? it + 1 : it;
    const double ve = c[ie * p + ie];
    double v = a * a * ve;
    if (shift_free) v += c[it * p + it] + 2.0 * a * c[it * p + ie];
    return v >= 0.0 ? std::sqrt(v) : nan;
  };
  // The factors -pivot and centre - pivot are those multiplying e in set_scale.
  fit.shift_error = shift_free || stretch_free ? along(-pivot) : 0.0;
  fit.centre_shift_error = shift_free || stretch_free ? along(fit.centre - pivot) : 0.0;
  fit.detected.assign(fit.amounts.size(), false);
  // Held amounts have error 0, against which any nonzero amount would count as detected; the test
  // for empty columns keeps them unflagged.
  for (std::size_t k = 0; k < fit.amounts.size(); ++k)
    fit.detected[k] = !j.amounts.empty() && detected(fit.amounts[k], fit.amount_errors[k]);
}

void mark_bounds(const FittedPoints& points, const InstrumentRanges& ranges, InstrumentFit& fit) {
  const double pivot = scale_pivot(points, ranges);
  const double t = fit.shift + fit.stretch * pivot;
  const double tol = scale_bound_reach * fit.resolution;
  const double lever = scale_lever(points, pivot);
  fit.shift_at_bound =
      ranges.shift_free() && (t <= ranges.shift_min + tol || t >= ranges.shift_max - tol);
  // Dividing by the lever turns a movement of the points into a stretch: a tolerance of 3e-5 cm-1
  // with a lever of 100 cm-1 is 3e-7.
  fit.stretch_at_bound = ranges.stretch_max > ranges.stretch_min && lever > 0.0 &&
                         (fit.stretch <= ranges.stretch_min + tol / lever ||
                          fit.stretch >= ranges.stretch_max - tol / lever);
  fit.resolution_at_bound = fit.resolution_at_bound ||
                            fit.resolution <= ranges.resolution_min * (1.0 + resolution_bound_reach) ||
                            fit.resolution >= ranges.resolution_max * (1.0 - resolution_bound_reach);
  std::size_t k = 0;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const double lo = ranges.shape_min.*p.field;
    const double hi = ranges.shape_max.*p.field;
    const double v = fit.line_shape.*p.field;
    const double reach = shape_bound_reach * (hi - lo);
    // The index advances for held parameters too, keeping the flags in table order. A held one has
    // zero width and would sit on both ends, so shape_free excludes it.
    fit.line_shape_at_bound[k++] = ranges.shape_free(p) && (v <= lo + reach || v >= hi - reach);
  }
}

}  // namespace fit
