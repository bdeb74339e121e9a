// The plot and the CSV that a fit (quantify, identify) writes on request,
// as one set beside each other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console_io.h"

namespace app {

struct FitFiles {
  std::string folder;       // the job's folder (verb_jobs.h)
  std::string directory;    // -o DIR, as given
  std::string stem;         // the measured spectrum's
  std::string_view ending;  // "-quantify": NAME-quantify.svg and NAME-quantify.csv
  const std::string* plot = nullptr;  // the SVG; null: not asked for
  const std::string* csv = nullptr;   // the CSV; null: not asked for
};

// Makes the folder, tidies it, and puts the files asked for in place whole
// or not at all. Returns their names as shown (in DIR as given); false with
// `why` when the folder cannot be made or a file cannot be written.
bool write_fit_files(console::ConsoleIo& io, const FitFiles& files, std::vector<std::string>& written,
                     std::string& why);

}  // namespace app
