// The arithmetic every fit of references to a measured spectrum shares,
// whatever its model: the wavenumber scale about its pivot, the baseline's
// columns, the scale's derivatives, the residual's figures, the standard
// errors and the bound tests.
//
// The scale is fitted about a pivot p: x - p = (1 + e) (sigma - p) + t.
// With the shift free, p is the centre of the fitted points, where the
// displacement t (the centre shift) and the stretch e are nearly
// independent: a change of t moves every point alike and one of e turns
// them about the centre. At 0 cm-1, some thousands of cm-1 from the data,
// the two would be almost the same parameter. With the shift held, p is
// 0 cm-1 and t is held at 0: the stretch then turns the scale about 0, as an
// error in the laser's wavenumber does.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fit/instrument_fit.h"

namespace fit {

// A shift or stretch that moves the fitted points to within this fraction
// of the resolution of an end of its range lies on it (a few times the
// alignment's own tolerance); a resolution this close to an end
// (relative) lies on it.
inline constexpr double scale_bound_reach = 3e-5;
inline constexpr double resolution_bound_reach = 1e-3;
// A line-shape parameter within this fraction of its range's width of an
// end lies on it.
inline constexpr double shape_bound_reach = 1e-3;

// The pivot of the scale: the centre of the fitted points, or 0 with the
// shift held.
double scale_pivot(const FittedPoints& points, const InstrumentRanges& ranges);

// The reference wavenumber that measured x stands for.
inline double sigma_about(double x, double pivot, double t, double e) {
  return pivot + (x - pivot - t) / (1.0 + e);
}

// How far the fitted points lie from the pivot at the most: a stretch moves
// them by this much times its change.
double scale_lever(const FittedPoints& points, double pivot);

// The baseline's columns u^0 .. u^degree, u = (x - centre) / half width
// running from -1 to 1 across the fitted points; none for degree -1.
std::vector<std::vector<double>> baseline_columns(const FittedPoints& points, std::int32_t degree);

// The model's derivatives in t and e at each point, from its slope in sigma
// there.
void scale_derivatives(const FittedPoints& points, double pivot, double t, double e,
                       std::span<const double> slope, std::vector<double>& dt,
                       std::vector<double>& de);

// The scale (t, e about `pivot`) as the fit reports it: the shift at 0 cm-1
// and at the centre of the fitted points.
void set_scale(const FittedPoints& points, double pivot, double t, double e, InstrumentFit& fit);

// RMS, R^2, the sum of squares, the lag-one correlation and the integrated
// autocorrelation time of the residual (measured less model) into `fit`;
// returns the sum of squares.
double describe_residual(std::span<const double> measured, std::span<const double> residual,
                         InstrumentFit& fit);

// How many independent residuals n residuals with a lag-one correlation rho
// (clamped to 0..1) count as: n (1 - rho) / (1 + rho), at least 1. A misfit
// that spans many points is one observation, not many.
double independent_residuals(std::size_t n, double rho);

// Whether an amount stands out from zero: beyond three of its (honest)
// standard uncertainties.
inline constexpr double detection_uncertainties = 3.0;
bool detected(double amount, double error);

// The model's derivatives at the optimum, one column per parameter; those
// of held parameters are left empty.
struct JacobianColumns {
  std::span<const double> resolution;  // empty when held
  std::span<const double> shift;    // in t; empty when the shift is held
  std::span<const double> stretch;  // empty when held
  std::vector<std::span<const double>> amounts;  // empty when the amounts are held
  std::vector<std::span<const double>> baseline;
  // One per line-shape parameter, in the table's order; empty when held.
  std::array<std::span<const double>, transform::instrument_parameter_count> line_shape{};
};

// Standard errors of every fitted parameter, from the columns and the
// residual variance of the sum of squares `ss` over the points, counting
// only n_eff = n / fit.correlation_time independent residuals: the variance
// ss / (n - p) grows by n / n_eff, so that a structured residual does not
// pass for many independent observations. The shift's at 0 cm-1 and at the
// centre come from t's and e's covariance. NaN where the data do not
// determine them, 0 where held. Sets fit.independent_points and the
// amounts' detection flags.
void assign_standard_errors(const JacobianColumns& columns, double ss, double pivot,
                            InstrumentFit& fit);

// Whether the resolution, shift, stretch and line-shape parameters lie on
// an end of their ranges (the resolution's flag is added to, never
// cleared).
void mark_bounds(const FittedPoints& points, const InstrumentRanges& ranges, InstrumentFit& fit);

}  // namespace fit
