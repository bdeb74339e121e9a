#pragma once

#include "core/spectrum.h"
#include "reduce/settings.h"

namespace reduce {

// Converts the absorbance y to transmittance 10 ** -(y * scale) in place,
// scale = scale_factor2 * scale_factor1 when p.scale_absorbance, else 1. At
// the first point that has one, an overflowing product throws
// core::MathError with report::fp_overflow, an overflowing power with
// report::pow_overflow.
// A spectrum that holds transmittance already is kept as it is; with a
// scale other than 1, each transmittance T above 0 becomes T ** scale (the
// same as scaling its absorbance), and zeros and negative noise stay.
void to_transmittance(const Settings& p, core::Spectrum& s);

}  // namespace reduce
