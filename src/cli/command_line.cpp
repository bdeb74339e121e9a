/*
 * Reads the command line of the batch form into Options and builds the usage, help and version
 * texts. The argc/argv overload drops the program name and passes the rest to the span overload,
 * which tries each option first against the caller's switches and then against the spellings
 * table. The Takes value found there decides whether a flag is set or a value is fetched by
 * option_value and stored by set_value. The first error ends the walk, with the options read so
 * far left in the result. The parser and the help take the same kind of switch table, so both need
 * the same one to agree.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "ftsdegrade_version.h"
#include "readers/file_formats.h"

namespace cli {

namespace {

// A job count: decimal digits only, 1 to the largest int.
std::optional<int> job_count(std::string_view text, std::string& error) {
  const bool digits_only =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits_only) {
    error = "invalid number of jobs " + quoted(text) + " (a whole number, 1 or more)";
    return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow has its own message: "99999999999" is a whole number and only too large, while "0"
  // and "abc" are reported as invalid.
  if (ec == std::errc::result_out_of_range) {
    error = "number of jobs " + quoted(text) + " is too large";
    return std::nullopt;
  }
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
    error = "invalid number of jobs " + quoted(text) + " (a whole number, 1 or more)";
    return std::nullopt;
  }
  return value;
}

// A point capacity: decimal digits only, 2 to 2^30.
std::optional<int> point_count(std::string_view text, std::string& error) {
  // This is 1073741824, the number spelt out in the message below; the two must change together.
  // It fits an int, so it can be compared with value directly.
  constexpr int largest = 1 << 30;
  const bool digits_only =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  int value = 0;
  // Text with other characters gets a made-up invalid_argument result, so the two tests below
  // handle it like any failed conversion.
  const auto [end, ec] = digits_only ? std::from_chars(text.data(), text.data() + text.size(), value)
                                     : std::from_chars_result{text.data(), std::errc::invalid_argument};
  // A count can be too large in two ways: 3000000000 does not fit an int and fails through ec,
  // while 2000000000 converts but exceeds the limit.
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > largest)) {
    error = "maximum number of points " + quoted(text) + " is too large (at most 1073741824)";
    return std::nullopt;
  }
  if (ec != std::errc() || end != text.data() + text.size() || value < 2) {
    error = "invalid maximum number of points " + quoted(text) + " (a whole number, 2 or more)";
    return std::nullopt;
  }
  return value;
}

// What follows an option. It selects the conversion in set_value and the words in value_kind, so a
// new kind needs a case in both; otherwise it is handled as a number of jobs.
enum class Takes { nothing, directory, jobs, points };

struct Spelling {
  std::string_view name;
  Takes takes;
  // A pointer to a member lets the table name the bool to set. A row that takes nothing must have
  // one, because the parser writes through it without a test; the other rows leave it null.
  bool Options::*flag;  // set by an option that takes nothing
};

// Every option, long ones spelt out in full. A short option with a value
// also takes it attached (-CDIR, -j4).
constexpr Spelling spellings[] = {
    {"-h", Takes::nothing, &Options::help},
    {"--help", Takes::nothing, &Options::help},
    {"--version", Takes::nothing, &Options::version},
    {"-C", Takes::directory, nullptr},
    {"--directory", Takes::directory, nullptr},
    {"-j", Takes::jobs, nullptr},
    {"--jobs", Takes::jobs, nullptr},
    {"--max-points", Takes::points, nullptr},
};

// Stores the value of an option; false (with error set) when it is unusable.
bool set_value(Options& o, Takes takes, std::string_view option, std::string_view value,
               std::string& error) {
  if (takes == Takes::directory) {
    // An empty value can arrive from "--directory=" or from an empty next argument, and both are
    // refused here.
    if (value.empty()) {
      error = "option " + quoted(option) + " needs a directory name, not an empty one";
      return false;
    }
    o.directory = std::string(value);
    return true;
  }
  if (takes == Takes::points) {
    const auto n = point_count(value, error);
    if (!n) return false;
    o.max_points = *n;
    return true;
  }
  // What remains is the job count. Takes::nothing does not come this far, because the parser sets
  // the flag and moves on to the next argument.
  const auto n = job_count(value, error);
  if (!n) return false;
  o.jobs = *n;
  return true;
}

// The words complete the message of option_value, as in "option '-C' needs a directory".
std::string_view value_kind(Takes takes) {
  switch (takes) {
    case Takes::directory: return "a directory";
    case Takes::points: return "a number of points";
    case Takes::jobs:
    case Takes::nothing: break;
  }
  return "a number of jobs";
}

// An option as given: its name and its attached value, if any.
struct GivenOption {
  std::string_view name;
  std::optional<std::string_view> attached;
};

// Cuts an argument into name and attached value without checking that the option exists:
// "--jobs=4" and "-j4" give "4" with the names "--jobs" and "-j". The caller has already taken out
// "--" and arguments shorter than two characters. Both parts are views into arg.
GivenOption split_option(std::string_view arg) {
  if (arg.starts_with("--")) {
    const auto eq = arg.find('=');
    if (eq == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
  }
  if (arg.size() > 2) return {arg.substr(0, 2), arg.substr(2)};
  return {arg.substr(0, 2), std::nullopt};
}

// The switches' lines of the help, in its columns.
std::string switches_help(std::span<const OptionSpec> switches) {
  // The fixed option lines in help_text start their descriptions at this column too, so changing
  // one means changing the other.
  constexpr std::size_t help_column = 25;
  std::string t;
  for (const OptionSpec& s : switches) {
    std::string row = "      " + std::string(s.name);
    // A name of 19 characters or more reaches column 25 together with the six blanks, so it stands
    // on its own line and its help starts below it.
    if (row.size() >= help_column) {
      t += row + "\n";
      row.clear();
    }
    std::string_view help = s.help;
    for (;;) {
      const std::size_t end = help.find('\n');
      row.resize(help_column, ' ');
      t += row;
      t += help.substr(0, end);
      t += '\n';
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      // Only the first row carries the name; the cleared row is padded with blanks again for each
      // further help line.
      row.clear();
    }
  }
  return t;
}

}  // namespace

ParseResult parse_command_line(std::span<const std::string_view> args, std::span<const OptionSpec> switches) {
  ParseResult r;
  Options& o = r.options;
  bool options_ended = false;
  // Switches are marked by their place in the table instead of being appended when met, so one
  // given twice is still listed once.
  std::vector<bool> switch_given(switches.size(), false);

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];

    if (options_ended || arg.size() < 2 || arg[0] != '-') {  // includes "" and "-"
      o.names.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }

    const GivenOption given = split_option(arg);
    const std::string_view name = given.name;
    const std::optional<std::string_view> attached = given.attached;
    // A caller's switch: a long option without a value.
    const auto caller_switch = std::find_if(switches.begin(), switches.end(),
                                            [&](const OptionSpec& s) { return s.name == name; });
    // The caller's switches are looked up before the built-in spellings, so a switch with the same
    // name as a built-in option would hide it.
    if (caller_switch != switches.end()) {
      if (attached) {
        r.error = "option " + quoted(name) + " takes no value";
        return r;
      }
      switch_given[static_cast<std::size_t>(caller_switch - switches.begin())] = true;
      continue;
    }
    const Spelling* spelling = nullptr;
    for (const auto& s : spellings)
      if (s.name == name) spelling = &s;
    // "-hx" is not -h with a value: short options without one stand alone.
    const bool known = spelling && !(spelling->takes == Takes::nothing && attached &&
                                     !name.starts_with("--"));
    if (!known) {
      // The message quotes the whole argument, so "-hx" is reported as typed and not as "-h".
      r.error = "unknown option " + quoted(arg);
      return r;
    }
    const Takes takes = spelling->takes;
    if (takes == Takes::nothing) {
      if (attached) {
        r.error = "option " + quoted(name) + " takes no value";
        return r;
      }
      o.*(spelling->flag) = true;
      continue;
    }
    // When the value is the next argument, this call also moves i past it, so the loop does not
    // take it for a name.
    const auto value = option_value(args, i, attached, name, value_kind(takes), r.error);
    // Either failure has already put its message in r.error. The order matters, since *value may
    // only be read once value is known to be there.
    if (!value || !set_value(o, takes, name, *value, r.error)) return r;
  }
  // The names come out in table order, whatever order they were typed in.
  for (std::size_t k = 0; k < switches.size(); ++k)
    if (switch_given[k]) o.switches.emplace_back(switches[k].name);
  return r;
}

ParseResult parse_command_line(int argc, const char* const* argv, std::span<const OptionSpec> switches) {
  std::vector<std::string_view> args;
  // Starting at 1 skips the program name; with an argc of 0 or 1 the list stays empty, which
  // parses without error.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse_command_line(std::span<const std::string_view>(args), switches);
}

std::string usage_line(std::span<const OptionSpec> switches) {
  return "usage: ftsdegrade [-C DIR] [-j N]" + switches_usage(switches) + " [--] [NAME...]";
}

namespace {

// `text` as lines of at most 79 characters, broken at blanks.
std::string wrapped(std::string_view text) {
  std::string out;
  std::size_t line_start = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // This is the length of the current line only. A word is added if the line, a blank and the
    // word fit in 79: after 70 characters a word of 8 still fits, one of 9 starts a new line. A
    // word longer than 79 is not split and gets a line to itself.
    const std::size_t length = out.size() - line_start;
    if (length > 0 && length + 1 + word.size() > 79) {
      out += '\n';
      line_start = out.size();
    } else if (length > 0) {
      out += ' ';
    }
    out += word;
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
  }
  return out + "\n";
}

}  // namespace

std::string help_text(std::span<const VerbLine> verbs, std::span<const OptionSpec> switches) {
  std::string t;
  t += usage_line(switches);
  t += "\n   or: ftsdegrade VERB [OPTION...] [FILE...]\n\n";
  t += wrapped("Lowers the resolution of high-resolution infrared spectra (" + readers::formats_phrase() +
               ") to what a Fourier-transform spectrometer records with the chosen resolution "
               "and apodization.");
  t += "\n";
  if (!verbs.empty()) {
    t += "Verbs (ftsdegrade VERB --help tells more):\n";
    for (const VerbLine& v : verbs) {
      std::string row = "  ";
      row += v.name;
      // The summary starts at column 15, or two blanks after a longer name. A name of 8 characters
      // makes a row of 10, padded to 15; one of 14 makes 16, widened to 18.
      row.resize(std::max<std::size_t>(row.size() + 2, 15), ' ');
      t += row;
      t += v.summary;
      t += '\n';
    }
    t += "\n";
  }
  t +=
      "Without a verb, the job is read from the parameter file varnetto.dat in the\n"
      "working directory (the batch form); each result is written as NAME.bpd into\n"
      "its output directory.\n"
      "\n"
      "Options:\n"
      "  -h, --help             show this help and exit\n"
      "      --version          show the version and exit\n"
      "  -C, --directory DIR    run the job in DIR (varnetto.dat and relative names\n"
      "                         are taken from there)\n"
      "  -j, --jobs N           process up to N spectra at the same time (N >= 1;\n"
      "                         default: the number of cores the process may use)\n"
      "      --max-points N     let a spectrum and its transforms hold up to N points\n"
      "                         (default 133000)\n";
  // The caller's switches are listed between the fixed options and the closing "--" line, so the
  // fixed text is split in two at this point.
  t += switches_help(switches);
  t +=
      "  --                     end of the options; what follows are names\n"
      "\n"
      "NAME arguments are used in order for blank file-name lines of the parameter\n"
      "file. A lone '-' is a name. A verb is recognised only as the first argument.\n"
      "\n"
      "Exit status: 0 success; 1 the run was stopped by an error (with a verb: some\n"
      "file failed); 2 a command-line error (nothing was read or written).\n";
  return t;
}

std::string version_text() { return std::string("ftsdegrade ") + FTSDEGRADE_VERSION; }

}  // namespace cli
