// The one entry point of the engine for a whole spectrum: absorbance to
// transmittance, transform sizing, the grid, the resolution reduction, and
// the selection of the output points as absorbance.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/capacity.h"
#include "core/events.h"
#include "core/plan.h"
#include "core/spectrum.h"
#include "reduce/needed_part.h"
#include "reduce/select_points.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"

namespace reduce {

struct Reduced {
  std::span<const double> x;  // output wavenumbers, cm-1, ascending, as the settings label them
  std::span<const double> y;  // output absorbance
  std::int32_t count = 0;
  core::TransformPlan plan;
  double offset = 0.0;  // grid offset: the batch labels are shifted back by it
  Floored floored;      // points written at the transmittance floor
  Clamped clamped;      // input points raised to the lowest absorbance (needed_part_only)
};

// Reduces the ascending spectrum `input` (see ascend; its y is turned into
// transmittance in place, and with p.needed_part_only first cut to the
// part the window needs, see needed_part.h) with the settings p; the result lives in the
// workspace until its next use. Notes go to `events`; failures throw
// core::Error (naming `input_name`): CapacityError for transforms longer
// than the storage, RangeError for points off the grid, no absorbance or
// fewer than two output points, MathError for floating-point failures,
// ArgumentError for an unknown apodization code (before the input is
// touched). The floating-point flags are cleared on entry.
Reduced reduce_spectrum(const Settings& p, core::Spectrum& input, Workspace& ws,
                        core::Events& events, std::string_view input_name);

// The interferogram sampling interval's laser wavelength (cm): the speed of
// light over the laser frequency, divided by the refractive index of air.
inline double laser_wavelength() { return (29979245800.0 / 4.73612535e14) / 1.000276; }

// Sizes the transforms of the spectrum (spacing input_spacing > 0) and tells
// the plan to `events`; a plan longer than `available` points throws
// core::CapacityError.
core::TransformPlan plan_transforms(const Settings& p, double input_spacing, core::Events& events,
                                    std::int32_t available = core::max_points);

}  // namespace reduce
