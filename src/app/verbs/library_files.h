// A library of reference spectra as `identify` takes it: files and folders
// (a folder: every file in it, hidden ones aside, by name), each read as
// ascending absorbance on threads of their own; the files that cannot be
// read are set apart with their reasons.
#pragma once

#include <string>
#include <vector>

#include "app/verbs/identify_json.h"
#include "app/verbs/library_cache.h"
#include "app/verbs/loaded_spectrum.h"

namespace app {

struct LibraryFiles {
  std::vector<std::string> names;       // the files read, in order
  std::vector<LoadedSpectrum> spectra;  // one per name
  std::vector<Skipped> skipped;         // files that could not be read, and why
  // The readers' warnings, each a whole line for standard error, in order.
  std::vector<std::string> warnings;
};

// Reads every file `given` names (relative to `folder`; empty: the current
// one) but the measured file itself (a library folder may hold it), on
// `jobs` threads (0: every core). Names stay relative, as given. A file
// `cache` holds as it is now is taken from it, any other kept there; the
// cache then maps identify's references to its files.
LibraryFiles load_library(const std::string& folder, const std::vector<std::string>& given,
                          const std::string& measured, int jobs, LibraryCache& cache);

}  // namespace app
