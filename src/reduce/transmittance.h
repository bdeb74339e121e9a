#pragma once

#include "core/spectrum.h"
#include "reduce/settings.h"

namespace reduce {

// Converts the absorbance y to transmittance 10 ** -(y * scale) in place,
// scale = sfac2 * sfac1 when iscale is 1, else 1. An overflowing product
// throws M6104 and an overflowing power "**: OVERFLOW error" (M6203), at
// the first point that has one.
void to_transmittance(const Settings& p, core::Spectrum& s);

}  // namespace reduce
