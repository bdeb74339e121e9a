// Spectra as the fitting verbs take them: any supported file read as
// ascending absorbance, and their text results written to a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/console_io.h"
#include "platform/platform.h"
#include "reduce/needed_part.h"

namespace app {

struct LoadedSpectrum {
  std::vector<double> x, y;  // ascending, absorbance
  double spacing = 0.0;      // cm-1: the file's (SPC) or the mean step
  bool spc = false;
};

// Reads an SPC, JCAMP-DX or text file `name` in `folder` (empty: the
// current one) through the one way in (readers::read_spectrum), as
// ascending absorbance; the reader's warnings go to `io`'s standard error.
// `block` chooses the spectrum of a file of several (0: the first).
// Failures throw as the readers do.
LoadedSpectrum load_absorbance(const std::string& folder, const std::string& name, console::ConsoleIo& io,
                               int block = 0);

// `text` complete in the temporary file of `path` (`file`), to be put in
// place with the rest of its set; failures throw core errors.
void prepare_text_file(const std::filesystem::path& path, const std::string& text, platform::OutFile& file);

// Tells `io`'s standard error of the points of `name` that a fit's
// reduction raised to the lowest absorbance (none: nothing).
void warn_of_clamped(console::ConsoleIo& io, const std::string& name, const reduce::Clamped& clamped);

}  // namespace app
