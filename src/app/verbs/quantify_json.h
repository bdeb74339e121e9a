// A quantification as one JSON object: what was searched, the instrument,
// every amount with its uncertainty (and concentration when a path length
// is given), the baseline, the residual figures and the notes.
#pragma once

#include <string>
#include <vector>

#include "fit/quantify.h"

namespace app {

struct QuantifyReport {
  std::string measured;                 // the measured file's name
  std::vector<std::string> references;  // the references' names, in order
  double path_length = 0.0;             // metres; 0: none given
  std::vector<std::string> notes;       // the sentences printed after the table
};

// One line: the object and a newline. Numbers that are not finite are null.
std::string quantify_json(const fit::QuantifyResult& result, const QuantifyReport& report);

}  // namespace app
