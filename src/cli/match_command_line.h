// The command line of the match command:
//
//   ftsdegrade match REFERENCE MEASURED [--window LO:HI] [--apodization NAME|all]
//                    [--resolution MIN:MAX] [--max-shift S] [--no-shift]
//                    [--stretch MIN:MAX] [--no-stretch] [--baseline-degree N]
//                    [--model absorbance|linear] [--no-scale] [--no-baseline]
//                    [-o DIR] [--plot] [--csv] [--json]
//
// Pure like the main parser: the caller reports an error as
// "ftsdegrade match: <error>" with match_usage_line() and exits with 2.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli {

struct MatchArguments {
  bool help = false;
  std::string reference;
  std::string measured;
  bool window = false;                                // --window given
  double window_low = 0.0, window_high = 0.0;         // cm-1
  std::string apodization = "all";                    // an apodization's name, or "all"
  bool resolution = false;                            // --resolution given
  double resolution_min = 0.0, resolution_max = 0.0;  // cm-1
  bool shift = true;
  double max_shift = 0.0;  // --max-shift, cm-1; 0: the default range
  bool stretch = true;
  bool stretch_range = false;  // --stretch given
  double stretch_min = 0.0, stretch_max = 0.0;
  bool scale = true;
  bool baseline = true;
  int baseline_degree = -2;  // --baseline-degree 0..3; -2: the default
  bool linear = false;       // --model linear: scale the reduced reference
  std::string directory = "match";  // -o DIR (made when missing)
  bool plot = false;
  bool csv = false;
  bool json = false;  // the result as one JSON object instead of the table
};

struct MatchParse {
  MatchArguments options;
  std::string error;
  bool ok() const { return error.empty(); }
};

// args: the arguments after "match".
MatchParse parse_match_command_line(std::span<const std::string_view> args);

std::string_view match_usage_line();
std::string match_help_text();

}  // namespace cli
