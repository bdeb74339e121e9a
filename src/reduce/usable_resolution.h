// Whether a resolution can reduce a spectrum at all, told before the
// transforms are sized: a resolution too coarse for the window leaves no
// output point, one too fine needs transforms beyond any storage.
#pragma once

#include <cstdint>

#include "reduce/settings.h"

namespace reduce {

// Throws core::ArgumentError, saying which resolutions the window takes,
// when `p.resolution` is too coarse for a spectrum sampled every
// `input_spacing` cm-1 over p's window; core::CapacityError when the
// transforms would exceed `available` points. The sizing itself would end
// in a floating-point failure for both.
void require_usable_resolution(const Settings& p, double input_spacing, std::int32_t available);

}  // namespace reduce
