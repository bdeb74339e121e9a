// The command line of a verb: options declared in a table, operands, and
// strict conversions of option values. Parsing neither prints nor touches
// files; the verb reports an error as "ftsdegrade: <error>" and exits with
// status 2 before any work.
//
// Rules (those of the tool's own command line):
// - Options and operands may be mixed; "--" ends the options, and a lone
//   "-" is an operand.
// - A long option is spelt out in full; its value is the next argument or
//   attached with "=" (--resolution=2). A short option's value is the next
//   argument or attached (-r2).
// - Given twice, an option keeps the last value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct OptionSpec {
  std::string_view name;   // long name with its dashes: "--resolution"
  char short_name;         // 'r', or 0 for none
  std::string_view value;  // the value's name in the help ("RES"); empty: a switch
  std::string_view help;   // one line (more lines separated by '\n')
};

class Arguments {
 public:
  // Whether the option (its long name) was given.
  bool has(std::string_view name) const;
  // Its last value; nullopt when not given or a switch.
  std::optional<std::string> value(std::string_view name) const;
  // Every value it was given, in order: an option that may be repeated.
  std::vector<std::string> values(std::string_view name) const;
  // Where the option was given last among all options given (0 first);
  // -1 when not given. Tells which of two spellings came later.
  int last_position(std::string_view name) const;
  // Records the option `name` (its long name, kept as a view: a name of an
  // OptionSpec table) as given after the others, with its value (nothing
  // for a switch): options that come from elsewhere than a command line.
  void give(std::string_view name, std::optional<std::string> value);
  std::vector<std::string> operands;
  std::string error;  // empty when the command line is valid
  bool ok() const { return error.empty(); }

 private:
  friend Arguments parse_arguments(std::span<const OptionSpec>, std::span<const std::string_view>);
  struct Given {
    std::string_view name;
    std::optional<std::string> value;
  };
  std::vector<Given> given_;
};

Arguments parse_arguments(std::span<const OptionSpec> options, std::span<const std::string_view> args);

// The value of the option `name` at args[i]: `attached` (after '=', or
// after a short option's letter) when there is one, else the next
// argument, which `i` then steps over. Nothing, with `error` "option 'NAME'
// needs WANTED", when the arguments end first.
std::optional<std::string_view> option_value(std::span<const std::string_view> args, std::size_t& i,
                                             std::optional<std::string_view> attached, std::string_view name,
                                             std::string_view wanted, std::string& error);

// The option of every verb that reads spectra from files: which spectrum of
// a file that holds several (a JCAMP-DX file of several infrared blocks).
// Its value is a count (count_value).
inline constexpr OptionSpec block_option = {
    "--block", 0, "N", "read the N-th infrared spectrum of a file that\nholds several (default: the first)"};

// Strict conversions of an option's value: the whole text must be the
// number, written with a decimal point ("2,5", "abc", "1e999" and "nan" are
// refused). On failure `error` names the option and the value.
std::optional<double> real_value(std::string_view option, std::string_view text, std::string& error);
// The same, and greater than zero.
std::optional<double> positive_value(std::string_view option, std::string_view text, std::string& error);
// Decimal digits only, 1 to the largest int.
std::optional<int> count_value(std::string_view option, std::string_view text, std::string& error);
// A folder's name: any text but an empty one.
std::optional<std::string> folder_value(std::string_view option, std::string_view text, std::string& error);
// "LO:HI", two numbers with LO < HI.
std::optional<std::pair<double, double>> range_value(std::string_view option, std::string_view text,
                                                     std::string& error);
// A wavenumber window "A:B", two different numbers in either order (the
// infrared habit writes them high to low), as (lower, upper).
std::optional<std::pair<double, double>> window_value(std::string_view option, std::string_view text,
                                                      std::string& error);

// The options' lines for a help text, each ended with '\n'.
std::string options_help(std::span<const OptionSpec> options);

// " [--csv] [--plot]": each of the switches `switches` as a usage line
// lists it.
std::string switches_usage(std::span<const OptionSpec> switches);

// 'text' in single quotes.
std::string quoted(std::string_view text);

// The words for an option's value that cannot be taken, in every verb:
// "option '--x': 'text' <why>".
std::string refused_value(std::string_view option, std::string_view text, std::string_view why);
// The same for a value outside the values `limits` ("0 to 1000 mrad")
// describes: "... must lie in <limits>".
std::string outside_limits(std::string_view option, std::string_view text, std::string_view limits);

}  // namespace cli
