// The match command's own command line: values attached or separate, the
// ranges checked, and the first fault reported.
#include "cli/match_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

cli::MatchParse parse(std::vector<std::string_view> args) {
  return cli::parse_match_command_line(args);
}

TEST(MatchCommandLine, TakesEveryOptionAttachedOrSeparate) {
  const cli::MatchParse p = parse({"ref.spc", "--window=2000:2250.5", "meas.csv", "--apodization",
                                   "hamming", "--resolution", "0.5:4", "--no-shift", "--no-scale",
                                   "--no-baseline", "-oout", "--plot", "--csv"});
  ASSERT_TRUE(p.ok()) << p.error;
  const cli::MatchArguments& o = p.options;
  EXPECT_EQ(o.reference, "ref.spc");
  EXPECT_EQ(o.measured, "meas.csv");
  EXPECT_TRUE(o.window);
  EXPECT_EQ(o.window_low, 2000.0);
  EXPECT_EQ(o.window_high, 2250.5);
  EXPECT_EQ(o.apodization, "hamming");
  EXPECT_TRUE(o.resolution);
  EXPECT_EQ(o.resolution_min, 0.5);
  EXPECT_EQ(o.resolution_max, 4.0);
  EXPECT_FALSE(o.shift || o.scale || o.baseline);
  EXPECT_EQ(o.directory, "out");
  EXPECT_TRUE(o.plot && o.csv);
  // Defaults, and names after "--" even when they look like options.
  const cli::MatchParse d = parse({"--", "-ref.spc", "meas.csv"});
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.options.reference, "-ref.spc");
  EXPECT_EQ(d.options.apodization, "all");
  EXPECT_EQ(d.options.directory, "match");
  EXPECT_TRUE(d.options.shift && d.options.scale && d.options.baseline);
  EXPECT_FALSE(d.options.window || d.options.resolution);
}

TEST(MatchCommandLine, ReportsTheFirstFault) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  const Case cases[] = {
      {{"ref.spc"}, "match needs a reference and a measured spectrum"},
      {{"a", "b", "c"}, "unexpected argument: c"},
      {{"a", "b", "--window", "2250:2000"},
       "--window wants LO:HI in cm-1 with LO < HI, not 2250:2000"},
      {{"a", "b", "--window", "2000"}, "--window wants LO:HI in cm-1 with LO < HI, not 2000"},
      {{"a", "b", "--resolution", "0:4"},
       "--resolution wants MIN:MAX in cm-1 with 0 < MIN < MAX, not 0:4"},
      {{"a", "b", "--resolution"}, "option --resolution needs a value"},
      {{"a", "b", "-o"}, "option -o needs a value"},
      {{"a", "b", "--shift"}, "unknown option: --shift"},
      {{"--bogus", "a", "b", "--window", "x"}, "unknown option: --bogus"},
  };
  for (const Case& c : cases) {
    const cli::MatchParse p = parse(c.args);
    EXPECT_EQ(p.error, c.error);
  }
  EXPECT_TRUE(parse({"--help"}).options.help);
  EXPECT_TRUE(parse({"--help"}).ok());
}

}  // namespace
