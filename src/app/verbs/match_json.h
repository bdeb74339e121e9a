// A match's whole result as one JSON object: what was searched, every
// window's fit with its uncertainties and bound marks, the best fit and the
// verdict. The fields are named as in the Python package's MatchResult and
// ApodizationFit; errors that cannot be determined are null.
#pragma once

#include <string>

#include "fit/match.h"

namespace app {

struct MatchJsonExtras {
  double job_shift = 0.0;   // the parameter-file job's shift for the best fit, cm-1
  std::string verdict_text;  // the verdict as the table's last lines say it
};

// One line, without a line end.
std::string match_json(const fit::MatchResult& result, const MatchJsonExtras& extras);

}  // namespace app
