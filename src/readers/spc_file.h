// SPC files through the SPC library (spc/): the header's units checked, the
// points read into storage sized by the header's point count, and the
// header values a result carries over kept.
#pragma once

#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

// Whether the first bytes of a file are an SPC header this tool reads (the
// version byte 0x4B, 0x4C or 0x4D).
bool holds_spc(std::string_view lead);

// The spectrum of the SPC file at `path`, named `name` in refusals, whose
// first bytes (up to 512) are `lead`. It must
// hold infrared absorbance or transmittance over wavenumbers (x-type cm-1
// or arbitrary; y-type absorbance, arbitrary or transmittance). Storage is
// sized by the header's point count (the bytes after the last point are
// not read). Failures throw core::FileError (open, read), core::FormatError
// (a refused file, with the reason), core::CapacityError, core::RangeError
// and core::MathError.
FileSpectrum read_spc_file(std::string_view path, std::string_view name, std::string_view lead);

}  // namespace readers
