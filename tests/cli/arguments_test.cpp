/*
 * Checks the shared option parser against a small table of three options, then the helpers that
 * turn an option's text into numbers. The parsing tests go through one local wrapper and look at
 * values, flags, operands and the exact error text. The number helpers are called directly: a
 * refusal is an empty result, and for real numbers the sentence left in the error string is
 * checked too.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A short name of 0 means there is only the long spelling, which is why "-c" is refused below. An
// empty value name marks a flag that takes no value.
constexpr cli::OptionSpec options[] = {
    {"--resolution", 'r', "RES", "resolution"},
    {"--quiet", 'q', "", "quiet"},
    {"--csv", 0, "", "csv"},
};

cli::Arguments parse(std::vector<std::string_view> args) { return cli::parse_arguments(options, args); }

TEST(Arguments, ValuesAttachedOrNextAndTheLastOneWins) {
  // The three spellings of one option give 1, 2 and 3 in turn. After "--" the text "-r" is an
  // operand and no longer asks for a value.
  const auto a = parse({"x", "-r", "1", "--resolution=2", "-q", "y", "-r3", "--", "-r", "-"});
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.value("--resolution"), "3");
  // A repeatable option's values, every one in order.
  EXPECT_EQ(a.values("--resolution"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(a.values("--quiet").empty());
  EXPECT_TRUE(a.has("--quiet"));
  EXPECT_FALSE(a.has("--csv"));
  EXPECT_EQ(a.operands, (std::vector<std::string>{"x", "y", "-r", "-"}));
}

TEST(Arguments, RefusalsNameTheOption) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--res", "1"}, "unknown option '--res'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-qq"}, "unknown option '-qq'"},
      {{"--quiet=1"}, "option '--quiet' takes no value"},
      {{"-c"}, "unknown option '-c'"},
      {{"-r"}, "option '--resolution' needs a value (RES)"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(parse(args).error, error) << args[0];
}

TEST(Arguments, NumbersAreWholeDecimalTexts) {
  const std::vector<std::pair<std::string_view, double>> good = {
      {"2", 2.0}, {"-0.5", -0.5}, {"+1", 1.0}, {".5", 0.5}, {"5.", 5.0}, {"5e-1", 0.5}, {"1E3", 1000.0}};
  for (const auto& [text, value] : good) {
    std::string error;
    EXPECT_EQ(cli::real_value("--shift", text, error), value) << text << ": " << error;
  }
  // Several of these, such as "inf", "0x10" and " 1", are texts strtod would accept; "1e999" is
  // beyond the range of a double.
  for (std::string_view text : {"2,5", "abc", "", "1e999", "nan", "inf", "0x10", " 1", "1 ", "+", "++1", "+-1", "1e", "5D-1"}) {
    std::string error;
    EXPECT_FALSE(cli::real_value("--shift", text, error)) << text;
    EXPECT_EQ(error, "option '--shift': '" + std::string(text) + "' is not a number");
  }
}

TEST(Arguments, CountsRangesAndPositiveValues) {
  std::string error;
  EXPECT_EQ(cli::count_value("-j", "12", error), 12);
  for (std::string_view text : {"0", "-1", "1.0", "99999999999", ""}) EXPECT_FALSE(cli::count_value("-j", text, error)) << text;
  EXPECT_EQ(cli::range_value("-w", "-5:7.5", error), (std::pair{-5.0, 7.5}));
  // A range needs two numbers that rise, so equal ends are refused as well as falling ones.
  for (std::string_view text : {"5:5", "7:5", "5", "5:", ":5", "a:b"}) EXPECT_FALSE(cli::range_value("-w", text, error)) << text;
  EXPECT_FALSE(cli::positive_value("-r", "-1", error));
  EXPECT_FALSE(cli::positive_value("-r", "0", error));
  EXPECT_EQ(cli::positive_value("-r", "0.25", error), 0.25);
}

}  // namespace
