// A spectrum file (read by readers::read_spectrum, readers/file_formats.h)
// as a reduction takes it: its spacing, its points in the workspace, and
// the warnings about settings that reduce little of it.
#pragma once

#include <string_view>

#include <string>
#include <vector>

#include "readers/file_spectrum.h"
#include "core/spectrum.h"
#include "reduce/needed_part.h"
#include "reduce/select_points.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"

namespace app {

// The spacing a reduction uses: an SPC file's header spacing, else the
// placement rule's.
double reduction_spacing(const readers::FileSpectrum& spectrum, std::string_view name);

// Puts `spectrum` into the workspace's input as the reduction takes it:
// absorbance as it is, a transmittance as a fraction (a percentage / 100),
// with its spacing and the header values a result carries over. More points
// than the workspace can hold throw core::CapacityError.
void load_input(const readers::FileSpectrum& spectrum, double spacing, reduce::Workspace& ws);

// Warnings about settings that give little or no reduction of the ascending
// `input`: a resolution finer than twice its spacing; a window (when one was
// given) that lies outside its range.
std::vector<std::string> settings_warnings(const reduce::Settings& settings, const core::Spectrum& input,
                                           bool window_given);

// The warning for the points written at the transmittance floor
// `min_transmittance`: a reduction's output points, or the points of a
// spectrum read for a fit.
enum class FlooredPoints { output, input };
std::string floor_warning(const reduce::Floored& floored, double min_transmittance,
                          FlooredPoints which = FlooredPoints::output);

// The warning for the input points raised to the lowest absorbance
// (reduce/needed_part.h).
std::string clamped_warning(const reduce::Clamped& clamped);

}  // namespace app
