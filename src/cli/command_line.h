// The tool's command line.
//
//   ftsdegrade [-h] [--version] [-C DIR] [-j N] [--max-points N] [SWITCH...]
//              [--] [NAME...]
//
// The SWITCHes are the caller's (the exports, such as --csv): long options
// without a value, each with its help line. (The usage line leaves
// --max-points out, to fit one line.)
//
// Parsing is pure: it neither prints nor touches files. The caller reports
// an error as "ftsdegrade: <error>" followed by usage_line() on standard
// error and exits with status 2 before reading or writing anything.
//
// Rules:
// - Options and names may be mixed; "--" ends the options, and everything
//   after it is a name, even when it starts with "-".
// - A lone "-" is a name, not an option.
// - Long options are spelt out in full (no abbreviations). An option value
//   is either the next argument (-C DIR, --directory DIR, -j N, --jobs N,
//   --max-points N),
//   or attached (-CDIR, --directory=DIR, -jN, --jobs=N). The next argument
//   is taken as the value whatever it looks like.
// - Given twice, -C, -j and --max-points keep the last value; a switch given
//   twice counts once.
// - The first faulty argument is the one reported, even when --help or
//   --version stands before it. When several of --help and --version are
//   given, help wins.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace cli {

struct Options {
  bool help = false;     // -h, --help: print help_text() on standard output, exit 0
  bool version = false;  // --version: print version_text() on standard output, exit 0
  std::string directory;           // -C DIR: run the job in DIR; empty = the current directory
  int jobs = 0;                    // -j N, N >= 1; 0 = as many as the cores the process may use
  int max_points = 0;              // --max-points N, 2 <= N <= 2^30; 0 = the default 133000
  std::vector<std::string> names;  // file names for blank name lines of the parameter file, in order
  std::vector<std::string> switches;  // the caller's switches given, in the caller's order
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is valid; otherwise what is wrong
  bool ok() const { return error.empty(); }
};

// args: the arguments without the program name; switches: the caller's
// switches (long names, no short name, no value).
ParseResult parse_command_line(std::span<const std::string_view> args, std::span<const OptionSpec> switches);

// Convenience for main(): converts argv[1..argc-1] and parses them.
ParseResult parse_command_line(int argc, const char* const* argv, std::span<const OptionSpec> switches);

// One line, no line end: "usage: ftsdegrade [-C DIR] ...", with `switches`.
std::string usage_line(std::span<const OptionSpec> switches);

// A verb as `ftsdegrade --help` lists it.
struct VerbLine {
  std::string_view name;
  std::string_view summary;
};

// The full help, listing `verbs` and `switches`, every line ended with '\n'.
std::string help_text(std::span<const VerbLine> verbs, std::span<const OptionSpec> switches);

// "ftsdegrade 1.0.0" (no line end), from the project's one version number.
std::string version_text();

}  // namespace cli
