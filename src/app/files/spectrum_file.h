// The one way in for a spectrum file of any format, for the parameter-file
// run's JCAMP-DX and text inputs, every verb, the match command, `info` and
// the C interface: the reader its name calls for, the units and the
// placement rule (readers/placement.h) checked, the file's warnings kept.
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

// Reads `name` in `directory` (empty: the current one). An SPC file must
// hold infrared absorbance or transmittance over wavenumbers (x-type cm-1
// or arbitrary; y-type absorbance, arbitrary or transmittance); a file that
// the name calls SPC but whose header is none is read as JCAMP-DX or text
// when its content is one, else refused as "not an SPC, JCAMP-DX or text
// spectrum". Failures throw core::FileError (open, read), core::FormatError
// (a refused file, with the reason: an ordinate that is not a number named
// where it is, as require_numbers names it), core::CapacityError,
// core::RangeError.
readers::FileSpectrum read_spectrum(std::string_view directory, std::string_view name);

// Refuses a spectrum with a wavenumber or ordinate that is not a finite
// number (NaN or infinite), naming the first such point, where it is and how
// many more there are: core::FormatError.
void require_numbers(const readers::FileSpectrum& spectrum, std::string_view name);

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
