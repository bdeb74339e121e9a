// An identification as one JSON object: the instrument found (as match
// writes it), the candidates ranked, the reference identified, the
// references present with the mixture's fit (as quantify writes it) and the
// files skipped with their reasons.
#pragma once

#include <string>
#include <vector>

#include "fit/identify.h"

namespace app {

struct Skipped {
  std::string file;
  std::string reason;
};

struct IdentifyReport {
  std::string measured;            // the measured file's name
  std::vector<std::string> files;  // the library's names, in library order
  std::vector<Skipped> skipped;    // files that could not be read
  std::size_t top = 10;            // candidates written
  std::vector<std::string> notes;  // the sentences printed after the table
};

// One line: the object and a newline. Numbers that are not finite are null.
std::string identify_json(const fit::IdentifyResult& result, const IdentifyReport& report);

}  // namespace app
