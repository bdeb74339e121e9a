// Which reader a spectrum file's name calls for: ".jdx", ".dx" and ".jcamp"
// are JCAMP-DX, ".csv", ".tsv" and ".txt" text (in any case), every other
// name SPC. (app/files/spectrum_file.h reads a file with it.)
#pragma once

#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

Format format_of_name(std::string_view name);

}  // namespace readers
