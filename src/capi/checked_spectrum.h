// Checks of the spectra callers pass in, and their ascending copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ftsdegrade.h"

namespace capi {

// Whether v[0..n-1] are all finite.
bool all_finite(const double* v, std::int32_t n);

// What a spacing of 0 stands for in the arrays form: the mean step, either
// taken as it is or also required of every point.
enum class DerivedSpacing { taken, checked_at_every_point };

// The signed spacing of x[0..n-1] (x, y not null, n >= 2: the caller's to
// check): `spacing`, or for 0 the mean step (x[n-1] - x[0]) / (n - 1), every
// point then within a tenth of it from its place when `derived` asks.
// Refuses values that are not finite, a first and last wavenumber that
// coincide, and a spacing without the sign of x[n-1] - x[0].
double checked_spacing(const double* x, const double* y, std::int32_t n, double spacing,
                       DerivedSpacing derived);

// A fit's absorbances y[0..n-1] at x[0..n-1] as the fit takes them: a NaN
// or +infinity (no absorbance: a transmittance at or below zero, as
// ftsd_read's absorbance gives it) becomes the absorbance of the
// transmittance floor, 6, as the command line floors a file's; one line
// naming `what`, how many and where joins `warnings`. Null pointers or n
// below 1 give an empty copy (the caller's checks refuse them).
std::vector<double> floored_absorbance(const double* x, const double* y, std::int32_t n,
                                       const std::string& what, std::vector<std::string>& warnings);

// x, y as ascending, evenly spaced absorbance, with its positive spacing.
struct Ascending {
  std::vector<double> x, y;
  double spacing = 0.0;
};

// A caller's spectrum checked (nulls, at least two points, then as
// checked_spacing with the mean step taken) and copied in ascending order.
Ascending ascending(const double* x, const double* y, std::int32_t n, double spacing);

// The references of a quantification or identification (count >= 1, not
// null), each floored as floored_absorbance floors it ("reference N" in the
// warnings) and taken in ascending order.
std::vector<Ascending> checked_references(const ftsd_reference* references, std::int32_t count,
                                          std::vector<std::string>& warnings);

}  // namespace capi
