// The field of view applied to an evenly spaced transmittance before the
// transform. A ray at angle t from the axis sees the wavenumber nu cos(t),
// uniformly in cos(t) over the aperture (half angle a), so a line at nu' is
// spread evenly over nu' cos(a) .. nu', a width nu' (1 - cos a). Summed over
// the lines, the value seen at nu is the ray integral
//   S(nu) = int_nu^{nu / cos a} T(nu') / nu' dnu' / ln(1 / cos a),
// normalised so that a flat transmittance stays flat: a box whose width
// grows with the wavenumber. The integrals come from running sums of the
// piecewise-linear interpolant of T(nu')/nu', one pass over the grid whatever
// the width, so the result is the ray integral itself up to that
// interpolation (relative error about (step/nu)^2 for a flat stretch, and
// the transform's own sampling for a line).
#pragma once

#include <complex>
#include <span>

namespace transform {

// Replaces the real part of each grid[i], the transmittance at the wavenumber
// first + i * step (cm-1, step > 0), by the ray integral above over the field
// of view of full angle `field_of_view` (mrad); beyond the last point the
// transmittance is taken as the last point's, and points at or below 0 cm-1
// are left as they are. The imaginary parts serve as scratch and are 0 again
// on return. A field of view of 0 changes nothing.
void spread_by_field_of_view(double field_of_view, double first, double step,
                             std::span<std::complex<double>> grid);

}  // namespace transform
