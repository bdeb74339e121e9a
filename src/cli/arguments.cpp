/*
 * Turns a verb's arguments into an Arguments value by matching them against the caller's
 * OptionSpec table, and converts option texts to numbers, ranges and names. parse_arguments walks
 * the arguments once from left to right, picks the table row, lets option_value fetch a value and
 * appends the result to given_. The lookups scan that list, so its order decides what they return.
 * Parsing stops at the first error and returns what was gathered so far, so ok() has to be checked
 * before the lookups are relied on. The converters report a refusal through nullopt and the
 * caller's error string.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace cli {

std::string quoted(std::string_view text) {
  std::string q = "'";
  q += text;
  q += "'";
  return q;
}

bool Arguments::has(std::string_view name) const {
  for (const Given& g : given_)
    if (g.name == name) return true;
  return false;
}

// Each match overwrites the one before, which is how the last value wins. A switch was recorded
// without a value, so has() is the way to ask for it.
std::optional<std::string> Arguments::value(std::string_view name) const {
  std::optional<std::string> last;
  for (const Given& g : given_)
    if (g.name == name) last = g.value;
  return last;
}

std::vector<std::string> Arguments::values(std::string_view name) const {
  std::vector<std::string> all;
  for (const Given& g : given_)
    if (g.name == name && g.value) all.push_back(*g.value);
  return all;
}

// Positions count recorded options, not arguments: in "-r 2 file --csv" the option -r is at 0 and
// --csv at 1, because values and operands take no position.
int Arguments::last_position(std::string_view name) const {
  int last = -1;
  for (std::size_t i = 0; i < given_.size(); ++i)
    if (given_[i].name == name) last = static_cast<int>(i);
  return last;
}

void Arguments::give(std::string_view name, std::optional<std::string> value) {
  given_.push_back({name, std::move(value)});
}

std::optional<std::string_view> option_value(std::span<const std::string_view> args, std::size_t& i,
                                             std::optional<std::string_view> attached, std::string_view name,
                                             std::string_view wanted, std::string& error) {
  // An attached value counts even when it is empty: "--resolution=" yields an empty text and does
  // not take the next argument.
  if (attached) return attached;
  // The next argument is taken whatever it looks like, so "-r -5" gives the value "-5" and "-r
  // --csv" gives "--csv". Advancing the caller's index keeps the value from being parsed again as
  // an option or operand.
  if (i + 1 < args.size()) return args[++i];
  error = "option " + quoted(name) + " needs " + std::string(wanted);
  return std::nullopt;
}

namespace {

// The result points into the caller's table, or is null when no row has exactly this name;
// abbreviations do not match.
const OptionSpec* find_long(std::span<const OptionSpec> options, std::string_view name) {
  for (const OptionSpec& o : options)
    if (o.name == name) return &o;
  return nullptr;
}

const OptionSpec* find_short(std::span<const OptionSpec> options, char c) {
  for (const OptionSpec& o : options)
    if (o.short_name != 0 && o.short_name == c) return &o;
  return nullptr;
}

}  // namespace

Arguments parse_arguments(std::span<const OptionSpec> options, std::span<const std::string_view> args) {
  Arguments r;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The length test sends both an empty argument and a lone "-" to the operands, and makes
    // arg[1] valid below.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      r.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const OptionSpec* option = nullptr;
    std::optional<std::string_view> attached;
    if (arg.starts_with("--")) {
      const auto eq = arg.find('=');
      // Without '=' eq is npos and substr keeps the whole argument. For "--resolution=2" eq is 12,
      // so the name is "--resolution" and the attached text "2".
      option = find_long(options, arg.substr(0, eq));
      if (eq != std::string_view::npos) attached = arg.substr(eq + 1);
    } else {
      option = find_short(options, arg[1]);
      if (arg.size() > 2) attached = arg.substr(2);
      // "-qx" is not -q with a value: short switches stand alone.
      if (option != nullptr && option->value.empty() && attached) option = nullptr;
    }
    if (option == nullptr) {
      r.error = "unknown option " + quoted(arg);
      return r;
    }
    if (option->value.empty()) {
      // Only a long switch such as "--csv=1" gets here, since a short one with attached text was
      // already made unknown above.
      if (attached) {
        r.error = "option " + quoted(option->name) + " takes no value";
        return r;
      }
      // The table's long name is stored, not the spelling typed, so "-r" and "--resolution" are
      // the same option to the lookups. The view also stays tied to the table instead of the
      // arguments.
      r.given_.push_back({option->name, std::nullopt});
      continue;
    }
    const auto value =
        option_value(args, i, attached, option->name, "a value (" + std::string(option->value) + ")", r.error);
    if (!value) return r;
    r.given_.push_back({option->name, std::string(*value)});
  }
  return r;
}

std::optional<double> real_value(std::string_view option, std::string_view text, std::string& error) {
  const auto refuse = [&]() -> std::optional<double> {
    error = "option " + quoted(option) + ": " + quoted(text) + " is not a number";
    return std::nullopt;
  };
  // from_chars would accept "inf" and "nan"; this filter refuses them, along with blanks and
  // decimal commas.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return refuse();
  std::string_view digits = text;
  if (digits.front() == '+') {  // from_chars takes no '+'
    digits.remove_prefix(1);
    // Once the '+' is removed, "+-5" would read as -5, so a second sign is refused here.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return refuse();
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                         std::chars_format::general);
  // The end test catches text that passes the filter but is not one number: "1-2" stops after the
  // 1. "1e999" fails through ec as out of range.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return refuse();
  return value;
}

std::optional<double> positive_value(std::string_view option, std::string_view text, std::string& error) {
  const auto value = real_value(option, text, error);
  if (value && !(*value > 0.0)) {
    error = "option " + quoted(option) + ": " + quoted(text) + " is not greater than zero";
    return std::nullopt;
  }
  return value;
}

std::optional<int> count_value(std::string_view option, std::string_view text, std::string& error) {
  int value = 0;
  // from_chars alone would read "-3", so signs are ruled out by the digit test. Leading zeros
  // pass: "007" is 7. A value beyond int, such as 2147483648, is refused through ec.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!digits || ec != std::errc() || end != text.data() + text.size() || value < 1) {
    error = "option " + quoted(option) + ": " + quoted(text) + " is not a whole number from 1 up";
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> folder_value(std::string_view option, std::string_view text, std::string& error) {
  if (text.empty()) {
    error = "option " + quoted(option) + " needs a folder name, not an empty one";
    return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::pair<double, double>> range_value(std::string_view option, std::string_view text,
                                                     std::string& error) {
  // The split is at the first colon. In "1:2:3" the upper part is "2:3", which real_value refuses
  // because of its colon.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = "option " + quoted(option) + ": " + quoted(text) + " is not a range LO:HI";
    return std::nullopt;
  }
  const auto lo = real_value(option, text.substr(0, colon), error);
  if (!lo) return std::nullopt;
  const auto hi = real_value(option, text.substr(colon + 1), error);
  if (!hi) return std::nullopt;
  if (!(*lo < *hi)) {
    error = "option " + quoted(option) + ": " + quoted(text) + " does not rise from LO to HI";
    return std::nullopt;
  }
  return std::pair{*lo, *hi};
}

std::optional<std::pair<double, double>> window_value(std::string_view option, std::string_view text,
                                                      std::string& error) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = "option " + quoted(option) + ": " + quoted(text) + " is not a range LO:HI";
    return std::nullopt;
  }
  const auto a = real_value(option, text.substr(0, colon), error);
  if (!a) return std::nullopt;
  const auto b = real_value(option, text.substr(colon + 1), error);
  if (!b) return std::nullopt;
  if (*a == *b) {
    error = "option " + quoted(option) + ": " + quoted(text) + " is empty: its ends must differ";
    return std::nullopt;
  }
  // The ends are put in rising order, so "4000:400" and "400:4000" both give (400, 4000).
  return std::pair{std::min(*a, *b), std::max(*a, *b)};
}

std::string options_help(std::span<const OptionSpec> options) {
  std::string t;
  for (const OptionSpec& o : options) {
    std::string left = "  ";
    if (o.short_name != 0) {
      left += '-';
      left += o.short_name;
      left += ", ";
    } else {
      left += "    ";
    }
    left += o.name;
    if (!o.value.empty()) {
      left += ' ';
      left += o.value;
    }
    std::string_view help = o.help;
    bool first = true;
    while (true) {
      const auto nl = help.find('\n');
      const std::string_view line = help.substr(0, nl);
      std::string row = first ? left : std::string();
      // The help text starts at column 24. A left part that fills or passes that width gets a line
      // of its own, and the help begins on the next one. "      --block N" has 15 characters, so
      // it is padded and shares its line.
      if (row.size() >= 24) {
        t += row + "\n";
        row.clear();
      }
      row.resize(24, ' ');
      t += row;
      t += line;
      t += '\n';
      first = false;
      // The test comes after the row is written, so an option with empty help still gets its line.
      if (nl == std::string_view::npos) break;
      help.remove_prefix(nl + 1);
    }
  }
  return t;
}

std::string switches_usage(std::span<const OptionSpec> switches) {
  std::string t;
  for (const OptionSpec& s : switches) {
    // The leading blank lets the result be appended straight to a usage line; an empty table adds
    // nothing.
    t += " [";
    t += s.name;
    t += "]";
  }
  return t;
}

std::string refused_value(std::string_view option, std::string_view text, std::string_view why) {
  return "option " + quoted(option) + ": " + quoted(text) + " " + std::string(why);
}

std::string outside_limits(std::string_view option, std::string_view text, std::string_view limits) {
  return refused_value(option, text, "must lie in " + std::string(limits));
}

}  // namespace cli
