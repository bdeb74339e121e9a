#pragma once

#include "core/spectrum.h"
#include "reduce/settings.h"

namespace reduce {

// Converts the absorbance y to transmittance 10 ** -(y * scale) in place,
// scale = scale_factor2 * scale_factor1 when scaling is on, else 1. An overflowing product
// throws M6104 and an overflowing power "**: OVERFLOW error" (M6203), at
// the first point that has one.
// A spectrum that holds transmittance already is kept as it is; with a
// scale other than 1, each transmittance T above 0 becomes T ** scale (the
// same as scaling its absorbance), and zeros and negative noise stay.
void to_transmittance(const Settings& p, core::Spectrum& s);

}  // namespace reduce
