// The command lines of the fits, side by side, both read by the table
// parser (arguments.h) with the fit's options of fit_options.h:
//
//   ftsdegrade match REFERENCE MEASURED [fit options] [--no-scale]
//                    [--no-baseline] [--json] [--plot] [--csv] [-o DIR]
//   ftsdegrade quantify MEASURED REFERENCE... [fit options]
//                    [--path-length M] [--json] [--plot] [--csv] [-o DIR]
//   ftsdegrade identify MEASURED LIBRARY... [fit options] [--top N] [-j N]
//                    [--json] [--plot] [--csv] [-o DIR]
//
// Pure: the verb reports an error as "ftsdegrade VERB: <error>" with
// "Try 'ftsdegrade VERB --help'." and exits with 2 before any work.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "fit/fit_setup.h"

namespace cli {

// What both fits' command lines give besides their spectra.
struct FitRequest {
  bool help = false;
  fit::FitOptions fit;
  bool json = false;  // the result as one JSON object instead of the table
  bool quiet = false;  // no progress line on a terminal
  bool plot = false;
  bool csv = false;
  std::string directory;  // -o DIR, made when missing
  // Which infrared spectrum of a file of several is read, counted from 1
  // (0: the first): the measured file's, and the references'.
  int block = 0;
  int reference_block = 0;
  // Where the spectra and DIR are, when not the current folder
  // (app/verbs/verb_jobs.h); the command line leaves it empty.
  std::string folder;
};

struct MatchArguments : FitRequest {
  std::string reference;
  std::string measured;
};

struct QuantifyArguments : FitRequest {
  std::string measured;
  std::vector<std::string> references;
  double path_length = 0.0;  // metres; 0: amounts as they are
};

struct IdentifyArguments : FitRequest {
  std::string measured;
  std::vector<std::string> library;  // files and folders, as given
  int top = 10;                      // candidates shown
  int jobs = 0;                      // threads; 0: every core
  bool no_cache = false;             // neither read nor write the library cache
};

struct MatchParse {
  MatchArguments options;
  std::string error;
  bool ok() const { return error.empty(); }
};

struct QuantifyParse {
  QuantifyArguments options;
  std::string error;
  bool ok() const { return error.empty(); }
};

struct IdentifyParse {
  IdentifyArguments options;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The options and spectra (operands) of `given`, read from the table of
// match_options(), quantify_options() or identify_options(); false with `error` at the first
// mistake. `options` keeps its values where an option is not given.
bool read_match_arguments(const Arguments& given, MatchArguments& options, std::string& error);
bool read_quantify_arguments(const Arguments& given, QuantifyArguments& options, std::string& error);
bool read_identify_arguments(const Arguments& given, IdentifyArguments& options, std::string& error);

// args: the arguments after the verb.
MatchParse parse_match_command_line(std::span<const std::string_view> args);
QuantifyParse parse_quantify_command_line(std::span<const std::string_view> args);
IdentifyParse parse_identify_command_line(std::span<const std::string_view> args);

// Each verb's options, as its help lists them.
std::vector<OptionSpec> match_options();
std::vector<OptionSpec> quantify_options();
std::vector<OptionSpec> identify_options();

std::string match_help_text();
std::string quantify_help_text();
std::string identify_help_text();

}  // namespace cli
