// Transform sizing: the band, lengths and spacings of the forward and the
// backward transform of one spectrum.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "core/plan.h"

namespace transform {

using core::TransformPlan;

// v rounded away from zero to a whole number (ceiling above 0, floor below);
// whole numbers, and zero of either sign, come back unchanged.
std::int32_t round_away_from_zero(double v);

// Fills the band edges (band_low, band_high), the spacings (forward_spacing,
// backward_spacing) and the point counts with their base-2 logarithms
// (forward_points, backward_points) of `plan` from its window, input_spacing,
// output_spacing and sampling_interval. With adjust_resolution set, the
// resolution is first rounded to a power-of-two path difference; on return
// `resolution` is the one the length check used. Each doubling of the
// backward transform for a too short path difference is told to `events`.
// Inputs outside the working range throw core::MathError with the report
// number of the first failing operation.
void size_transforms(TransformPlan& plan, core::Events& events);

}  // namespace transform
