/*
 * Tests the parser of the main command line, its help text and its version text. Two tables drive
 * most of it: one of lines that must be accepted, with the options they should set, and one of
 * lines that must be refused, with the exact error. Each row becomes a separate test whose name is
 * made from the row's words and its index. The caller's export switches are passed in as a table,
 * and parser, usage line and help are all tested with that same table. The plain tests at the end
 * cover the argc/argv form and the texts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace {

// The caller's switches, as the tool's exports declare them.
constexpr cli::OptionSpec switches[] = {
    {"--csv", 0, "", "also write NAME.csv beside\neach NAME.bpd"},
    {"--jcamp", 0, "", "also write NAME.jdx"},
    {"--plot", 0, "", "also write NAME.svg"},
};

// The explicit span picks the form that takes arguments without a program name; the argc/argv form
// has its own test below.
cli::ParseResult parse(std::vector<std::string_view> args) {
  return cli::parse_command_line(std::span<const std::string_view>(args), switches);
}

// A test name from a case's words: letters and digits kept, the rest '_',
// then its index (names must be unique and stable from build to build).
std::string readable(std::string_view words, std::size_t index) {
  // "-C DIR" at index 10 becomes "_C_DIR_10". The cast matters because isalnum is undefined for
  // negative char values other than EOF.
  std::string n;
  for (char ch : words) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n + "_" + std::to_string(index);
}

// The iterator pair makes the vector constructor convert each C string to a std::string.
std::vector<std::string> v(std::initializer_list<const char*> names) {
  return {names.begin(), names.end()};
}

// What a valid command line should set.
struct Accepted {
  const char* what;
  std::vector<std::string_view> args;
  // The defaults describe an empty command line, so a row sets only what its arguments change, and
  // the test also notices any other option that moved.
  bool help = false, version = false, csv = false, jcamp = false, plot = false;
  std::string directory;
  // 0 stands for "not given". It can't be mistaken for a request, since the parser refuses a job
  // count of 0.
  int jobs = 0;
  // 0 again means not given; the smallest number the option takes is 2.
  int max_points = 0;
  std::vector<std::string> names;
};

// The case as test listings show it (never the struct's raw bytes).
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.what; }

// The fixture holds no state of its own; the row reaches the test through GetParam().
class AcceptedLines : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedLines, SetWhatTheyName) {
  const Accepted& c = GetParam();
  const auto r = parse(c.args);
  // An assertion rather than an expectation: after a refused line the options have nothing worth
  // comparing, and the error text explains the failure.
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& o = r.options;
  EXPECT_EQ(o.help, c.help);
  EXPECT_EQ(o.version, c.version);
  std::vector<std::string> given;  // in the switches' order, each once
  // The expected list follows the switch table and not the command line: "--plot --csv --jcamp"
  // must come back as --csv, --jcamp, --plot, and "--jcamp --jcamp" as one entry.
  if (c.csv) given.emplace_back("--csv");
  if (c.jcamp) given.emplace_back("--jcamp");
  if (c.plot) given.emplace_back("--plot");
  EXPECT_EQ(o.switches, given);
  EXPECT_EQ(o.directory, c.directory);
  EXPECT_EQ(o.jobs, c.jobs);
  EXPECT_EQ(o.max_points, c.max_points);
  EXPECT_EQ(o.names, c.names);
}

// Starts a row with all expectations at their defaults. The description and the arguments are kept
// as a pointer and views, not copies, so callers must pass string literals or other text that
// outlives the tests.
Accepted a(const char* what, std::vector<std::string_view> args) {
  Accepted x;
  x.what = what;
  x.args = std::move(args);
  return x;
}

// A row's position is part of its test name, so a row inserted in the middle renames those after
// it. Append new rows if test names are used in filters elsewhere.
std::vector<Accepted> accepted_lines() {
  std::vector<Accepted> cs;
  cs.push_back(a("nothing", {}));
  { auto c = a("short help", {"-h"}); c.help = true; cs.push_back(c); }
  { auto c = a("long help", {"--help"}); c.help = true; cs.push_back(c); }
  { auto c = a("version", {"--version"}); c.version = true; cs.push_back(c); }
  { auto c = a("help and version", {"--version", "-h"}); c.help = c.version = true; cs.push_back(c); }
  { auto c = a("csv", {"--csv"}); c.csv = true; cs.push_back(c); }
  { auto c = a("jcamp", {"--jcamp"}); c.jcamp = true; cs.push_back(c); }
  { auto c = a("plot", {"--plot"}); c.plot = true; cs.push_back(c); }
  { auto c = a("all exports", {"--plot", "--csv", "--jcamp"}); c.csv = c.jcamp = c.plot = true; cs.push_back(c); }
  { auto c = a("a switch twice counts once", {"--jcamp", "--jcamp"}); c.jcamp = true; cs.push_back(c); }
  { auto c = a("-C DIR", {"-C", "runs/a"}); c.directory = "runs/a"; cs.push_back(c); }
  { auto c = a("-CDIR", {"-Cruns/a"}); c.directory = "runs/a"; cs.push_back(c); }
  { auto c = a("--directory DIR", {"--directory", "runs/a"}); c.directory = "runs/a"; cs.push_back(c); }
  { auto c = a("--directory=DIR", {"--directory=runs/a"}); c.directory = "runs/a"; cs.push_back(c); }
  { auto c = a("directory with = and blanks", {"--directory=a=b c"}); c.directory = "a=b c"; cs.push_back(c); }
  { auto c = a("-C takes a value that looks like an option", {"-C", "--csv"}); c.directory = "--csv"; cs.push_back(c); }
  { auto c = a("-C given twice keeps the last", {"-C", "a", "-Cb"}); c.directory = "b"; cs.push_back(c); }
  { auto c = a("-C -", {"-C", "-"}); c.directory = "-"; cs.push_back(c); }
  { auto c = a("-j N", {"-j", "4"}); c.jobs = 4; cs.push_back(c); }
  { auto c = a("-jN", {"-j12"}); c.jobs = 12; cs.push_back(c); }
  { auto c = a("--jobs N", {"--jobs", "1"}); c.jobs = 1; cs.push_back(c); }
  { auto c = a("--jobs=N", {"--jobs=3"}); c.jobs = 3; cs.push_back(c); }
  { auto c = a("leading zeros", {"-j", "007"}); c.jobs = 7; cs.push_back(c); }
  { auto c = a("largest job count", {"-j", "2147483647"}); c.jobs = 2147483647; cs.push_back(c); }
  { auto c = a("-j given twice keeps the last", {"-j2", "--jobs=5"}); c.jobs = 5; cs.push_back(c); }
  { auto c = a("--max-points N", {"--max-points", "2000000"}); c.max_points = 2000000; cs.push_back(c); }
  { auto c = a("--max-points=N, the largest", {"--max-points=1073741824"}); c.max_points = 1 << 30;
    // 1 << 30 is 1073741824, the last value accepted; the refused table tries 1073741825.
    cs.push_back(c); }
  { auto c = a("--max-points twice keeps the last", {"--max-points=2", "--max-points", "9"});
    // The earlier value, 2, is also the smallest one allowed, so this row passes the lower bound
    // on its way to 9.
    c.max_points = 9; cs.push_back(c); }
  { auto c = a("names in order", {"b.spc", "a.spc"}); c.names = v({"b.spc", "a.spc"}); cs.push_back(c); }
  { auto c = a("names between options", {"x.spc", "--csv", "y.spc", "-C", "d", "z.spc"});
    // "d" is used up as the value of -C, so three names remain, in the order they were given.
    c.csv = true; c.directory = "d"; c.names = v({"x.spc", "y.spc", "z.spc"}); cs.push_back(c); }
  { auto c = a("lone dash is a name", {"-", "--csv"}); c.csv = true; c.names = v({"-"}); cs.push_back(c); }
  { auto c = a("empty argument is a name", {""}); c.names = v({""}); cs.push_back(c); }
  { auto c = a("-- ends the options", {"--csv", "--", "--plot", "-h", "-C", "x", "--"});
    // Only the first "--" is dropped. The second is an ordinary name, and "-C" no longer takes the
    // "x" after it.
    c.csv = true; c.names = v({"--plot", "-h", "-C", "x", "--"}); cs.push_back(c); }
  { auto c = a("-- alone", {"--"}); cs.push_back(c); }
  { auto c = a("name like a bad option after --", {"--", "--jobs=0", "-x"});
    // Before the "--" both of these would be errors: a job count of 0 and an unknown option.
    c.names = v({"--jobs=0", "-x"}); cs.push_back(c); }
  { auto c = a("-- as the value of -C", {"-C", "--", "n"}); c.directory = "--"; c.names = v({"n"}); cs.push_back(c); }
  { auto c = a("every option", {"-C", "d", "-j", "2", "--csv", "--jcamp", "--plot", "n1", "--", "-n2"});
    // Names from both sides of the "--" end up in one list, n1 before -n2.
    c.directory = "d"; c.jobs = 2; c.csv = c.jcamp = c.plot = true; c.names = v({"n1", "-n2"});
    cs.push_back(c); }
  return cs;
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, hence the generator.
INSTANTIATE_TEST_SUITE_P(CommandLine, AcceptedLines, testing::ValuesIn(accepted_lines()),
                         [](const auto& info) { return readable(info.param.what, info.index); });

// Command lines that must be refused, and the words the error must hold.
struct Refused {
  std::vector<std::string_view> args;
  std::string error;
};

// Shows the expected message in listings, as the accepted rows show their description.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.error; }

class RefusedLines : public testing::TestWithParam<Refused> {};

TEST_P(RefusedLines, NameWhatIsWrong) {
  const auto r = parse(GetParam().args);
  EXPECT_FALSE(r.ok());
  // The whole message is compared, not a part of it, so any rewording in the parser must be
  // repeated in the table below.
  EXPECT_EQ(r.error, GetParam().error);
}

// Rows sit on both sides of each rule. A missing value and an empty one get different messages: a
// final "-j" needs a number, while "-j" with "" is an invalid one. Text that is not a plain run of
// digits is invalid, and digits that don't fit are too large: 2147483648 is one more than the
// largest job count accepted above. An option's value is taken even when it looks like an option,
// so "-j --csv" complains about the text '--csv'.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, RefusedLines,
    testing::Values(
        Refused{{"-x"}, "unknown option '-x'"},
        Refused{{"--bogus"}, "unknown option '--bogus'"},
        Refused{{"--bogus=1"}, "unknown option '--bogus=1'"},
        Refused{{"--dir", "d"}, "unknown option '--dir'"},  // no abbreviations
        Refused{{"--CSV"}, "unknown option '--CSV'"},
        Refused{{"-hv"}, "unknown option '-hv'"},
        Refused{{"---"}, "unknown option '---'"},
        Refused{{"--=x"}, "unknown option '--=x'"},
        Refused{{"-H"}, "unknown option '-H'"},
        Refused{{"--csv=yes"}, "option '--csv' takes no value"},
        Refused{{"--help="}, "option '--help' takes no value"},
        Refused{{"--version=2"}, "option '--version' takes no value"},
        Refused{{"-C"}, "option '-C' needs a directory"},
        Refused{{"--directory"}, "option '--directory' needs a directory"},
        Refused{{"-C", ""}, "option '-C' needs a directory name, not an empty one"},
        Refused{{"--directory="}, "option '--directory' needs a directory name, not an empty one"},
        Refused{{"-j"}, "option '-j' needs a number of jobs"},
        Refused{{"--jobs"}, "option '--jobs' needs a number of jobs"},
        Refused{{"-j", "0"}, "invalid number of jobs '0' (a whole number, 1 or more)"},
        Refused{{"-j", "000"}, "invalid number of jobs '000' (a whole number, 1 or more)"},
        Refused{{"-j", "-1"}, "invalid number of jobs '-1' (a whole number, 1 or more)"},
        Refused{{"-j", "+2"}, "invalid number of jobs '+2' (a whole number, 1 or more)"},
        Refused{{"-j", "2.5"}, "invalid number of jobs '2.5' (a whole number, 1 or more)"},
        Refused{{"-j", " 2"}, "invalid number of jobs ' 2' (a whole number, 1 or more)"},
        Refused{{"-j", "four"}, "invalid number of jobs 'four' (a whole number, 1 or more)"},
        Refused{{"-j", ""}, "invalid number of jobs '' (a whole number, 1 or more)"},
        Refused{{"--jobs="}, "invalid number of jobs '' (a whole number, 1 or more)"},
        Refused{{"-jx"}, "invalid number of jobs 'x' (a whole number, 1 or more)"},
        Refused{{"-j", "2147483648"}, "number of jobs '2147483648' is too large"},
        Refused{{"-j", "99999999999999999999"}, "number of jobs '99999999999999999999' is too large"},
        Refused{{"-j", "--csv"}, "invalid number of jobs '--csv' (a whole number, 1 or more)"},
        Refused{{"--max-points"}, "option '--max-points' needs a number of points"},
        Refused{{"--max-points", "1"}, "invalid maximum number of points '1' (a whole number, 2 or more)"},
        Refused{{"--max-points=2e6"}, "invalid maximum number of points '2e6' (a whole number, 2 or more)"},
        Refused{{"--max-points", "1073741825"}, "maximum number of points '1073741825' is too large (at most 1073741824)"},
        Refused{{"--max-points", "99999999999"}, "maximum number of points '99999999999' is too large (at most 1073741824)"},
        // The first faulty argument is reported, also after --help or --version.
        Refused{{"--help", "--bogus"}, "unknown option '--bogus'"},
        Refused{{"--version", "-j0"}, "invalid number of jobs '0' (a whole number, 1 or more)"},
        Refused{{"-x", "-y"}, "unknown option '-x'"},
        Refused{{"name", "-j"}, "option '-j' needs a number of jobs"}),
    [](const auto& info) {
      // The index is needed here: "-j" with "+2" and "-j" with " 2" both turn into "_j__2_" before
      // it is added. The space after each argument keeps neighbouring words apart.
      std::string args;
      for (std::string_view a : info.param.args) args += std::string(a) + " ";
      return readable(args, info.index);
    });

TEST(CommandLine, ArgvFormSkipsTheProgramName) {
  // The count passed below is 4: it includes the program name, which must not show up among the
  // names, and leaves out the closing null.
  const char* argv[] = {"ftsdegrade", "-C", "d", "n.spc", nullptr};
  const auto r = cli::parse_command_line(4, argv, switches);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.directory, "d");
  EXPECT_EQ(r.options.names, v({"n.spc"}));
}

TEST(CommandLineTexts, VersionIsTheProjectVersion) {
  // regex_match must cover the whole text, so anything before the name or after the third number
  // fails. The numbers themselves are free, and a new release needs no change here.
  EXPECT_TRUE(std::regex_match(cli::version_text(), std::regex("ftsdegrade [0-9]+\\.[0-9]+\\.[0-9]+")))
      << cli::version_text();
}

TEST(CommandLineTexts, HelpStartsWithTheUsageLineAndNamesEveryOption) {
  const std::string help = cli::help_text({}, switches);
  const std::string usage = cli::usage_line(switches);
  // The usage line comes without a newline; the next check adds one and so proves that it is the
  // complete first line of the help.
  EXPECT_EQ(usage.find('\n'), std::string::npos);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(help.rfind(usage + "\n", 0), 0u);
  // Calling back() on an empty string is undefined, so the test has to stop here in that case.
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  // The comma in "-h,", "-C," and "-j," ties the match to the place where a short spelling is
  // followed by its long one.
  for (const char* option : {"-h,", "--help", "--version", "-C,", "--directory", "-j,", "--jobs",
                             "--csv", "--jcamp", "--plot", "--max-points"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The switches appear in the order of the caller's table, each in brackets and with blanks
  // around the group.
  EXPECT_NE(usage.find(" [--csv] [--jcamp] [--plot] "), std::string::npos) << usage;
  // A switch's help lines start in the help's column.
  EXPECT_NE(help.find("\n      --csv              also write NAME.csv beside\n"
                      "                         each NAME.bpd\n      --jcamp            also write NAME.jdx\n"),
            std::string::npos)
      << help;
  // Every option the help names is one the parser accepts.
  for (std::vector<std::string_view> args :
       {std::vector<std::string_view>{"-h"}, {"--help"}, {"--version"}, {"-C", "d"},
        {"--directory", "d"}, {"-j", "1"}, {"--jobs", "1"}, {"--csv"}, {"--jcamp"}, {"--plot"},
        {"--max-points", "200000"}})
    EXPECT_TRUE(parse(args).ok()) << args[0];
  // Lines fit an 80-column terminal.
  std::size_t start = 0;
  // end is assigned inside the condition, and start then skips the newline. Text after the last
  // newline would go unmeasured, but the help was shown above to end with one.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

}  // namespace
