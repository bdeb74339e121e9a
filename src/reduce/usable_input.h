// Whether a spectrum can be reduced at all, told before the reduction in
// words of its own: too few points for the transform grid, or an absorbance
// scale that gives a transmittance beyond the largest double.
#pragma once

#include <cstdint>

#include "core/spectrum.h"
#include "reduce/settings.h"

namespace reduce {

// The fewest points a reduction takes: the transform grid cannot be laid
// on three evenly spaced points or fewer (no grid point pairs with the
// middle one).
constexpr std::int32_t min_input_points = 4;

// Throws core::RangeError (RangeError::What::input_points, the points and
// min_input_points) when `s` holds fewer than min_input_points. The grid
// would end in a mismatch that names no cause.
void require_enough_points(const core::Spectrum& s);

// Throws core::ArgumentError naming the scale, the first point whose scaled
// absorbance has no transmittance a double can hold, and what it becomes,
// when p.scale_absorbance is set and the scale cannot be applied to `s`
// (absorbance, or transmittance when s.holds_transmittance). The
// conversion itself would end in a power-function overflow.
void require_usable_scale(const Settings& p, const core::Spectrum& s);

}  // namespace reduce
