// The part of an input a reduction needs. A value at wavenumber x reaches
// the output only through the line shape, which is negligible beyond a few
// dozen resolutions; what lies farther from the window (a noisy detector
// edge, a saturated band) is taken as transmittance 1, as beyond the
// input's ends. Inside the part kept, an absorbance far below zero, which
// no measurement gives, is raised to a limit, as the floor does for
// transmittances at or below zero.
#pragma once

#include <cstdint>

#include "core/spectrum.h"

namespace reduce {

// The margin, in resolutions, kept either side of the wavenumbers asked
// for. A step in transmittance at this distance rings into them with at
// most about 1/(2 pi^2 32), 0.16 % of the step, for the boxcar, whose
// sidelobes fall slowest; every other apodization's are far lower there.
inline constexpr double needed_margin_resolutions = 32.0;

// The lowest absorbance reduced: -1, a transmittance of 10. Baselines of
// real spectra stray a few hundredths below zero; a detector's noisy edge
// can reach -6 (a transmittance of a million), which the line shape's
// sidelobes would spread over the whole window.
inline constexpr double lowest_absorbance = -1.0;

// The margin either side of the wavenumbers asked for, cm-1, at
// `resolution` (cm-1).
double needed_margin(double resolution);

// Input points raised to lowest_absorbance, with the lowest and highest of
// their wavenumbers.
struct Clamped {
  std::int32_t count = 0;
  double low = 0.0;
  double high = 0.0;
};

// Keeps the points of `s` (absorbance, or transmittance when
// s.holds_transmittance) that lie in lo..hi (cm-1) and sets the others to
// transmittance 1 (absorbance 0); raises the kept ones below
// lowest_absorbance (above its transmittance) to it and returns them.
Clamped keep_needed_part(core::Spectrum& s, double lo, double hi);

}  // namespace reduce
