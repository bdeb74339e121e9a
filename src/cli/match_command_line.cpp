#include "cli/match_command_line.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "transform/apodization.h"

namespace cli {

namespace {

// The --apodization help, its lines indented to the help's right column.
std::string apodization_help() {
  constexpr transform::HelpText text =
      transform::apodization_help("try one apodization only: ", ", in any case (default: all)", 58);
  std::string indented;
  for (const char c : text.view()) {
    indented += c;
    if (c == '\n') indented.append(24, ' ');
  }
  return indented;
}

std::optional<double> number(std::string_view text) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc{} || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "A:B" with A < B, both finite numbers.
bool range(std::string_view text, double& lo, double& hi) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const auto a = number(text.substr(0, colon));
  const auto b = number(text.substr(colon + 1));
  if (!a || !b || !(*a < *b)) return false;
  lo = *a;
  hi = *b;
  return true;
}

}  // namespace

std::string_view match_usage_line() {
  return "usage: ftsdegrade match REFERENCE MEASURED [--window LO:HI] [--apodization NAME|all] "
         "[--resolution MIN:MAX] [--max-shift S] [--no-shift] [--stretch MIN:MAX] [--no-stretch] "
         "[--baseline-degree N] [--model absorbance|linear] [--no-scale] [--no-baseline] [-o DIR] "
         "[--plot] [--csv] [--json]";
}

std::string match_help_text() {
  return std::string(match_usage_line()) +
         "\n\n"
         "Finds the resolution, apodization and wavenumber scale with which the reduction of\n"
         "REFERENCE looks most like MEASURED (SPC, JCAMP-DX or text files, absorbance or\n"
         "transmittance): measured = -log10(reduction of 10^(-scale * reference)) + baseline,\n"
         "by least squares, the measured wavenumber being (1 + stretch) * the reference's +\n"
         "shift.\n\n"
         "  --window LO:HI        fit only LO..HI cm-1 (default: where the two overlap)\n"
         "  --apodization NAME    " + apodization_help() +
         "\n"
         "  --resolution MIN:MAX  search resolutions MIN..MAX cm-1 (default: 2 to 32 times\n"
         "                        the measured spacing)\n"
         "  --max-shift S         search shifts -S..+S cm-1 (default: four times the finest\n"
         "                        resolution searched)\n"
         "  --no-shift            hold the shift at 0\n"
         "  --stretch MIN:MAX     search stretches MIN..MAX (default: -0.005:0.005)\n"
         "  --no-stretch          hold the stretch at 0\n"
         "  --baseline-degree N   a baseline polynomial of degree N, 0 to 3 (default: 1)\n"
         "  --model linear        scale the reduced reference instead: faster, exact for\n"
         "                        weak bands only (default: absorbance, the scale applied\n"
         "                        before the reduction)\n"
         "  --no-scale            hold the scale at 1\n"
         "  --no-baseline         hold the baseline at 0\n"
         "  -o DIR                write the results into DIR, made when missing (default:\n"
         "                        match)\n"
         "  --plot                also write NAME-match.svg: measured, matched and residual\n"
         "  --csv                 also write NAME-match.csv: the three at each measured point\n"
         "  --json                print the whole result as one JSON object instead of the\n"
         "                        table\n\n"
         "Writes NAME.bpd, the reference reduced with the best settings over the fitted\n"
         "window, and varnetto.dat, the job that makes it again (ftsdegrade -C DIR).\n";
}

namespace {

// The options that take a value, spelt out in full.
constexpr std::string_view valued_options[] = {"--max-shift", "--stretch",    "--baseline-degree",
                                               "--model",     "--window",     "--resolution",
                                               "--apodization"};

// The valued option that `a` names, alone or as "--name=value"; nullptr for none.
const std::string_view* valued_option(std::string_view a) {
  for (const std::string_view& option : valued_options) {
    if (a == option || (a.size() > option.size() && a.substr(0, option.size()) == option &&
                        a[option.size()] == '=')) {
      return &option;
    }
  }
  return nullptr;
}

// The value of the option at args[i]: attached with "=", else the next
// argument (i moves on to it). False, with `error`, when there is none.
bool option_value(std::span<const std::string_view> args, std::size_t& i, std::string_view option,
                  std::string_view& out, std::string& error) {
  const std::string_view a = args[i];
  if (a.size() > option.size() && a.substr(0, option.size()) == option &&
      a[option.size()] == '=') {
    out = a.substr(option.size() + 1);
    return true;
  }
  if (i + 1 >= args.size()) {
    error = "option " + std::string(option) + " needs a value";
    return false;
  }
  out = args[++i];
  return true;
}

// Sets the switch `a`; false when `a` is no switch.
bool take_switch(std::string_view a, MatchArguments& o) {
  if (a == "-h" || a == "--help") {
    o.help = true;
  } else if (a == "--no-shift") {
    o.shift = false;
  } else if (a == "--no-stretch") {
    o.stretch = false;
  } else if (a == "--no-scale") {
    o.scale = false;
  } else if (a == "--no-baseline") {
    o.baseline = false;
  } else if (a == "--plot") {
    o.plot = true;
  } else if (a == "--csv") {
    o.csv = true;
  } else if (a == "--json") {
    o.json = true;
  } else {
    return false;
  }
  return true;
}

// Sets the valued option `option` from `v`; a value it cannot take sets `error`.
void take_value(std::string_view option, std::string_view v, MatchArguments& o,
                std::string& error) {
  if (option == "--max-shift") {
    const auto s = number(v);
    if (!s || !(*s > 0.0))
      error = "--max-shift wants a shift in cm-1 greater than 0, not " + std::string(v);
    else
      o.max_shift = *s;
  } else if (option == "--stretch") {
    if (!range(v, o.stretch_min, o.stretch_max) || o.stretch_min < -0.1 || o.stretch_max > 0.1)
      error = "--stretch wants MIN:MAX with -0.1 <= MIN < MAX <= 0.1, not " + std::string(v);
    o.stretch_range = true;
  } else if (option == "--baseline-degree") {
    if (v.size() != 1 || v[0] < '0' || v[0] > '3')
      error = "--baseline-degree wants 0, 1, 2 or 3, not " + std::string(v);
    else
      o.baseline_degree = v[0] - '0';
  } else if (option == "--model") {
    if (v == "linear")
      o.linear = true;
    else if (v == "absorbance")
      o.linear = false;
    else
      error = "--model wants absorbance or linear, not " + std::string(v);
  } else if (option == "--window") {
    if (!range(v, o.window_low, o.window_high))
      error = "--window wants LO:HI in cm-1 with LO < HI, not " + std::string(v);
    o.window = true;
  } else if (option == "--resolution") {
    if (!range(v, o.resolution_min, o.resolution_max) || !(o.resolution_min > 0.0)) {
      error = "--resolution wants MIN:MAX in cm-1 with 0 < MIN < MAX, not " + std::string(v);
    }
    o.resolution = true;
  } else if (option == "--apodization") {
    o.apodization = v;
  }
}

// -o DIR or -oDIR at args[i] (i moves on past a separate DIR).
void take_directory(std::span<const std::string_view> args, std::size_t& i, MatchArguments& o,
                    std::string& error) {
  const std::string_view a = args[i];
  if (a.size() > 2) {
    o.directory = a.substr(2);
  } else if (i + 1 < args.size()) {
    o.directory = args[++i];
  } else {
    error = "option -o needs a value";
  }
  if (error.empty() && o.directory.empty()) error = "-o needs a folder name";
}

}  // namespace

MatchParse parse_match_command_line(std::span<const std::string_view> args) {
  MatchParse r;
  MatchArguments& o = r.options;
  std::size_t names = 0;
  bool only_names = false;
  for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string_view a = args[i];
    if (only_names || a == "-" || a.empty() || a[0] != '-') {
      if (names == 0)
        o.reference = a;
      else if (names == 1)
        o.measured = a;
      else
        r.error = "unexpected argument: " + std::string(a);
      ++names;
    } else if (a == "--") {
      only_names = true;
    } else if (take_switch(a, o)) {
      continue;
    } else if (const std::string_view* option = valued_option(a)) {
      std::string_view v;
      if (option_value(args, i, *option, v, r.error)) take_value(*option, v, o, r.error);
    } else if (a.substr(0, 2) == "-o") {
      take_directory(args, i, o, r.error);
    } else {
      r.error = "unknown option: " + std::string(a);
    }
  }
  if (r.error.empty() && !o.help && names < 2)
    r.error = "match needs a reference and a measured spectrum";
  return r;
}

}  // namespace cli
