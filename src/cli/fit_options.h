// The fit's options, described once for every way into a fit (match and
// quantify alike): their spellings, values, help lines and the words for
// each mistake, and how each lands in fit::FitOptions.
//
// A nonlinear instrument parameter (resolution, shift, stretch, ...) takes
// one form everywhere: a value holds it (--shift 0), MIN:MAX searches it
// (--shift -2:2); so do the line shape's --fov, --phase and
// --modulation-loss. Its row in instrument_parameters() says which values it
// may take at all and how a setting becomes the fit's options; a form the
// fit cannot take is refused in the same words as any other mistake.
// Older spellings (--max-shift S, --no-shift, --no-stretch) are rows that
// stand for a setting of their parameter; of a parameter's spellings the
// last one given counts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "fit/fit_setup.h"

namespace cli {

// A parameter as given: held at `low` (== high) or searched over low..high.
struct ParameterSetting {
  double low = 0.0;
  double high = 0.0;
  bool held() const { return low == high; }
};

struct InstrumentParameter {
  OptionSpec option;  // "--shift", its value "S|MIN:MAX" and help
  // The values it may take at all, both ends included, and their text in
  // a message ("-0.1 to 0.1").
  double lowest;
  double highest;
  std::string_view limits_text;
  bool highest_open;  // the highest value itself is not taken
  // Puts the setting into the fit's options. Returns what the fit cannot
  // do with it (the end of a sentence after "option '--x': 'v' "), or
  // nothing when taken.
  std::string_view (*apply)(const ParameterSetting& setting, fit::FitOptions& options);
};

// An older spelling: a switch that holds its parameter at 0, or a value S
// that searches -S:S.
struct OlderSpelling {
  OptionSpec option;
  std::string_view parameter;  // the long name of its parameter
  bool holds;                  // true: a switch holding at 0; false: S searches -S:S
};

std::span<const InstrumentParameter> instrument_parameters();
std::span<const OlderSpelling> older_spellings();

// Every fit option in the order of the help: window, apodization, the
// instrument parameters with their older spellings, baseline degree and
// model. `holds`: also --no-scale and --no-baseline (a match's; a
// quantification always solves its amounts and baseline).
std::vector<OptionSpec> fit_option_specs(bool holds);

// Reads the fit options of `given` into `options` (which keeps its values
// where an option is not given); false with `error` at the first mistake.
bool read_fit_options(const Arguments& given, fit::FitOptions& options, std::string& error);

// A setting of the instrument parameter `parameter` from its value text
// ("S" or "MIN:MAX"), checked against its limits and applied; false with
// `error` when unusable.
bool apply_parameter(const InstrumentParameter& parameter, std::string_view text, fit::FitOptions& options,
                     std::string& error);

}  // namespace cli
