#include "cli/fit_command_lines.h"

#include "cli/fit_options.h"

#include <utility>

namespace cli {

namespace {

constexpr OptionSpec path_length_option{"--path-length", 0, "M",
                                        "the optical path in metres: amounts of\nreferences in (umol/mol)-1 m-1 "
                                        "become umol/mol"};

constexpr OptionSpec top_option{"--top", 0, "N", "show the N best candidates (default: 10)"};
constexpr OptionSpec jobs_option{"--jobs", 'j', "N",
                                 "use N threads (default: every core)"};
constexpr OptionSpec no_cache_option{"--no-cache", 0, "",
                                     "neither use nor keep the library cache (see\nthe README)"};

std::vector<OptionSpec> joined(std::vector<OptionSpec> a, const std::vector<OptionSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The options after the fit's: which spectrum of a file is read, and what
// is printed and written.
std::vector<OptionSpec> output_options(std::string_view verb) {
  const bool match = verb == "match";
  const bool identify = verb == "identify";
  std::vector<OptionSpec> blocks{
      {"--block", 0, "N", "read the Nth infrared spectrum of a measured\nfile that holds several (default: the first)"}};
  if (!identify) {
      blocks.push_back({"--reference-block", 0, "N",
                        match ? "the same for the reference" : "the same for every reference"});
  }
  return joined(blocks, {
      {"--json", 0, "", "print the result as one JSON object instead"},
      {"--quiet", 'q', "", "no progress line on a terminal while the fit\nruns"},
      {"--plot", 0, "",
       match      ? "also write NAME-match.svg: measured, matched\nand residual"
       : identify ? "also write NAME-identify.svg: measured, the\nmixture found, each reference's share and\nthe residual"
                  : "also write NAME-quantify.svg: measured, fit,\neach reference's share and the residual"},
      {"--csv", 0, "",
       match      ? "also write NAME-match.csv: the three at each\nmeasured point"
       : identify ? "also write NAME-identify.csv: the same values"
                  : "also write NAME-quantify.csv: the same values"},
      {"--output", 'o', "DIR",
       match      ? "write the results into DIR, made if missing\n(default: match)"
       : identify ? "write the plot and CSV into DIR, made if\nmissing (default: identify)"
                  : "write the plot and CSV into DIR, made if\nmissing (default: quantify)"},
      {"--help", 'h', "", "show this help and exit"},
  });
}

// The fit's options and the outputs of `request` from `given`; false with
// `error` at the first mistake.
bool read_request(const Arguments& given, FitRequest& request, std::string& error) {
  if (!read_fit_options(given, request.fit, error)) return false;
  request.json = given.has("--json");
  request.quiet = given.has("--quiet");
  request.plot = given.has("--plot");
  request.csv = given.has("--csv");
  for (const auto& [name, block] : {std::pair{"--block", &request.block},
                                     std::pair{"--reference-block", &request.reference_block}}) {
    if (const auto b = given.value(name)) {
      const auto v = count_value(name, *b, error);
      if (!v) return false;
      *block = *v;
    }
  }
  if (const auto dir = given.value("--output")) {
    const auto folder = folder_value("--output", *dir, error);
    if (!folder) return false;
    request.directory = *folder;
  }
  return true;
}

std::string with_options(std::string head, const std::vector<OptionSpec>& options, std::string_view tail) {
  head += "Options:\n";
  head += options_help(options);
  head += tail;
  return head;
}

}  // namespace

std::vector<OptionSpec> match_options() { return joined(fit_option_specs(true), output_options("match")); }

std::vector<OptionSpec> quantify_options() {
  std::vector<OptionSpec> options = fit_option_specs(false);
  options.push_back(path_length_option);
  return joined(options, output_options("quantify"));
}

bool read_match_arguments(const Arguments& given, MatchArguments& o, std::string& error) {
  if (given.operands.size() > 2) {
    error = "unexpected argument: " + quoted(given.operands[2]);
    return false;
  }
  if (given.operands.size() < 2) {
    error = "match needs a reference and a measured spectrum";
    return false;
  }
  o.reference = given.operands[0];
  o.measured = given.operands[1];
  return read_request(given, o, error);
}

bool read_quantify_arguments(const Arguments& given, QuantifyArguments& o, std::string& error) {
  if (given.operands.size() < 2) {
    error = "quantify needs a measured spectrum and at least one reference";
    return false;
  }
  o.measured = given.operands[0];
  o.references.assign(given.operands.begin() + 1, given.operands.end());
  if (!read_request(given, o, error)) return false;
  if (const auto l = given.value(path_length_option.name)) {
    const auto v = positive_value(path_length_option.name, *l, error);
    if (!v) return false;
    o.path_length = *v;
  }
  return true;
}

bool read_identify_arguments(const Arguments& given, IdentifyArguments& o, std::string& error) {
  if (given.operands.size() < 2) {
    error = "identify needs a measured spectrum and at least one library file or folder";
    return false;
  }
  o.measured = given.operands[0];
  o.library.assign(given.operands.begin() + 1, given.operands.end());
  if (!read_request(given, o, error)) return false;
  if (const auto t = given.value(top_option.name)) {
    const auto v = count_value(top_option.name, *t, error);
    if (!v) return false;
    o.top = *v;
  }
  if (const auto j = given.value(jobs_option.name)) {
    const auto v = count_value(jobs_option.name, *j, error);
    if (!v) return false;
    o.jobs = *v;
  }
  o.no_cache = given.has(no_cache_option.name);
  return true;
}

std::vector<OptionSpec> identify_options() {
  std::vector<OptionSpec> options = fit_option_specs(false);
  options.push_back(top_option);
  options.push_back(jobs_option);
  options.push_back(no_cache_option);
  return joined(options, output_options("identify"));
}

MatchParse parse_match_command_line(std::span<const std::string_view> args) {
  MatchParse r;
  MatchArguments& o = r.options;
  o.directory = "match";
  const std::vector<OptionSpec> options = match_options();
  const Arguments given = parse_arguments(options, args);
  r.error = given.error;
  if (!r.ok()) return r;
  o.help = given.has("--help");
  if (!o.help) read_match_arguments(given, o, r.error);
  return r;
}

QuantifyParse parse_quantify_command_line(std::span<const std::string_view> args) {
  QuantifyParse r;
  QuantifyArguments& o = r.options;
  o.directory = "quantify";
  const std::vector<OptionSpec> options = quantify_options();
  const Arguments given = parse_arguments(options, args);
  r.error = given.error;
  if (!r.ok()) return r;
  o.help = given.has("--help");
  if (!o.help) read_quantify_arguments(given, o, r.error);
  return r;
}

IdentifyParse parse_identify_command_line(std::span<const std::string_view> args) {
  IdentifyParse r;
  IdentifyArguments& o = r.options;
  o.directory = "identify";
  const std::vector<OptionSpec> options = identify_options();
  const Arguments given = parse_arguments(options, args);
  r.error = given.error;
  if (!r.ok()) return r;
  o.help = given.has("--help");
  if (!o.help) read_identify_arguments(given, o, r.error);
  return r;
}

std::string match_help_text() {
  return with_options(
      "usage: ftsdegrade match REFERENCE MEASURED [-w LO:HI] [-a APOD|all] [-r MIN:MAX]\n"
      "                        [--shift S|MIN:MAX] [--stretch E|MIN:MAX] [--fov MRAD|MIN:MAX]\n"
      "                        [--phase RAD|MIN:MAX] [--modulation-loss F|MIN:MAX]\n"
      "                        [--baseline-degree N]\n"
      "                        [--model absorbance|linear] [--no-scale] [--no-baseline]\n"
      "                        [--block N] [--reference-block N]\n"
      "                        [--json] [-q] [--plot] [--csv] [-o DIR]\n"
      "\n"
      "Finds the resolution, apodization and wavenumber scale with which the reduction of\n"
      "REFERENCE looks most like MEASURED (SPC, JCAMP-DX or text files, absorbance or\n"
      "transmittance): measured = -log10(reduction of 10^(-scale * reference)) + baseline,\n"
      "by least squares, the measured wavenumber being (1 + stretch) * the reference's +\n"
      "shift. A value holds a parameter (--shift 0), MIN:MAX searches it.\n"
      "\n",
      match_options(),
      "\nWrites NAME.bpd, the reference reduced with the best settings over the fitted\n"
      "window, and varnetto.dat, the job that makes it again (ftsdegrade -C DIR).\n"
      "\nExit status: 0 matched; 1 a file could not be read or written, or the\n"
      "spectra could not be matched; 2 a command-line error (nothing was read or\n"
      "written).\n");
}

std::string quantify_help_text() {
  return with_options(
      "usage: ftsdegrade quantify MEASURED REFERENCE... [-w LO:HI] [-a APOD|all]\n"
      "                           [-r MIN:MAX] [--shift S|MIN:MAX] [--stretch E|MIN:MAX]\n"
      "                           [--fov MRAD|MIN:MAX] [--phase RAD|MIN:MAX]\n"
      "                           [--modulation-loss F|MIN:MAX]\n"
      "                           [--baseline-degree N] [--model absorbance|linear]\n"
      "                           [--path-length M] [--block N] [--reference-block N]\n"
      "                           [--json] [-q] [--plot] [--csv] [-o DIR]\n"
      "\n"
      "Fits MEASURED with every REFERENCE at once (SPC, JCAMP-DX or text files,\n"
      "absorbance or transmittance) through one instrument: resolution, apodization,\n"
      "wavenumber shift and stretch shared by all, one amount per reference and a\n"
      "baseline polynomial:\n"
      "  measured = -log10(reduction of 10^(-sum amount_i * reference_i)) + baseline\n"
      "at measured wavenumber (1 + stretch) * reference's + shift. Amounts are not\n"
      "constrained: an absent reference shows an amount near zero with its\n"
      "uncertainty. A value holds a parameter (--shift 0), MIN:MAX searches it.\n"
      "\n",
      quantify_options(),
      "\nExit status: 0 fitted; 1 a file could not be read or written, or the\n"
      "spectra could not be fitted; 2 a command-line error (nothing was read or\n"
      "written).\n");
}

std::string identify_help_text() {
  return with_options(
      "usage: ftsdegrade identify MEASURED LIBRARY... [-w LO:HI] [-a APOD|all] [-r MIN:MAX]\n"
      "                           [--shift S|MIN:MAX] [--stretch E|MIN:MAX]\n"
      "                           [--baseline-degree N] [--model absorbance|linear]\n"
      "                           [--top N] [-j N] [--no-cache] [--block N] [--json] [-q]\n"
      "                           [--plot] [--csv] [-o DIR]\n"
      "\n"
      "Names the references of a library that MEASURED holds. LIBRARY is any number of\n"
      "spectrum files and folders (a folder: every spectrum in it; a file that cannot\n"
      "be read is named with its reason and skipped). The measurement's instrument\n"
      "(resolution, apodization, shift and stretch) is found once, by matching the\n"
      "references that screen best, and every reference is reduced to it and fitted\n"
      "with an amount and the baseline. Prints the candidates ranked by R^2, the one\n"
      "reference that explains the measurement alone (R^2 0.85 or more), and the\n"
      "references present: those that together explain it, chosen one at a time\n"
      "while each is detected and lowers the residual beyond the noise, with their\n"
      "amounts fitted together as quantify fits them.\n"
      "\n",
      identify_options(),
      "\nExit status: 0 searched (whether or not anything was identified); 1 the\n"
      "measured spectrum or every library file could not be read, or nothing could\n"
      "be fitted; 2 a command-line error (nothing was read or written).\n");
}

}  // namespace cli
