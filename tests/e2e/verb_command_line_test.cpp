// The verbs' command lines: what is refused (status 2, nothing read or
// written), each verb's help, and where a verb is recognised.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

struct Refused {
  std::vector<std::string> args;
  std::string message;  // the line after "ftsdegrade VERB: "
};

TEST(VerbCommandLine, RefusedCommandLinesEndWithStatusTwoAndWriteNothing) {
  const std::vector<Refused> cases = {
      {{"reduce", "a.spc"}, "a resolution is needed (-r RES)"},
      {{"reduce", "a.spc", "-r", "2,5"}, "option '--resolution': '2,5' is not a number"},
      {{"reduce", "a.spc", "--resolution=abc"}, "option '--resolution': 'abc' is not a number"},
      {{"reduce", "a.spc", "-r", "0"}, "option '--resolution': '0' is not greater than zero"},
      {{"reduce", "a.spc", "-r", "1e999"}, "option '--resolution': '1e999' is not a number"},
      {{"reduce", "a.spc", "-r", "nan"}, "option '--resolution': 'nan' is not a number"},
      {{"reduce", "a.spc", "-r", "+-1"}, "option '--resolution': '+-1' is not a number"},
      {{"reduce", "a.spc", "-r", "1", "-a", "gauss"}, "option '--apodization': unknown apodization 'gauss'"},
      {{"reduce", "a.spc", "-r", "1", "-a", "7"}, "option '--apodization': unknown apodization '7'"},
      {{"reduce", "a.spc", "-r", "1", "-s", "1,5"}, "option '--shift': '1,5' is not a number"},
      {{"reduce", "a.spc", "-r", "1", "--scale", "x"}, "option '--scale': 'x' is not a number"},
      {{"reduce", "a.spc", "-r", "1", "-w", "2050:2050"}, "option '--window': '2050:2050' is empty: its ends must differ"},
      {{"reduce", "a.spc", "-r", "1e308"}, "option '--resolution': '1e308' must lie in 1e-06 to 1e+06 cm-1"},
      {{"reduce", "a.spc", "-r", "1e-308"}, "option '--resolution': '1e-308' must lie in 1e-06 to 1e+06 cm-1"},
      {{"line-shape", "-r", "1e308", "-a", "boxcar"}, "option '--resolution': '1e308' must lie in 1e-06 to 1e+06 cm-1"},
      {{"line-shape", "-r", "1e-7", "-a", "boxcar"}, "option '--resolution': '1e-7' must lie in 1e-06 to 1e+06 cm-1"},
      {{"reduce", "a.spc", "-r", "1", "--fov", "-1"}, "option '--fov': '-1' must lie in 0 to 1000 mrad (the full angle)"},
      {{"reduce", "a.spc", "-r", "1", "--fov", "x"}, "option '--fov': 'x' is not a number"},
      {{"reduce", "a.spc", "-r", "1", "--phase", "3.2"}, "option '--phase': '3.2' must lie in -pi to pi rad"},
      {{"reduce", "a.spc", "-r", "1", "--modulation-loss", "1"},
       "option '--modulation-loss': '1' must lie in 0 up to but not including 1"},
      {{"line-shape", "-r", "1", "-a", "boxcar", "--modulation-loss", "-0.1"},
       "option '--modulation-loss': '-0.1' must lie in 0 up to but not including 1"},
      {{"line-shape", "-r", "1", "-a", "boxcar", "--phase", "-4"}, "option '--phase': '-4' must lie in -pi to pi rad"},
      {{"line-shape", "-r", "1", "-a", "boxcar", "--fov", "20"},
       "option '--fov' needs the line's wavenumber (--at NU): the field of view's box grows with it"},
      {{"line-shape", "-r", "1", "-a", "boxcar", "--at", "0"}, "option '--at': '0' is not greater than zero"},
      {{"reduce", "a.spc", "-r", "1", "-w", "2000"}, "option '--window': '2000' is not a range LO:HI"},
      {{"reduce", "a.spc", "-r", "1", "-w", "2000:x"}, "option '--window': 'x' is not a number"},
      {{"reduce", "a.spc", "-r", "1", "-j", "0"}, "option '--jobs': '0' is not a whole number from 1 up"},
      {{"reduce", "a.spc", "-r", "1", "-j", "2.5"}, "option '--jobs': '2.5' is not a whole number from 1 up"},
      {{"reduce", "a.spc", "-r", "1", "--bogus"}, "unknown option '--bogus'"},
      {{"reduce", "a.spc", "-r", "1", "-qx"}, "unknown option '-qx'"},
      {{"reduce", "a.spc", "-r", "1", "--csv=yes"}, "option '--csv' takes no value"},
      {{"reduce", "a.spc", "-r", "1", "-o"}, "option '--output' needs a value (DIR)"},
      {{"reduce", "a.spc", "-r", "1", "-o", ""}, "option '--output' needs a folder name, not an empty one"},
      {{"reduce", "-r", "1", "-o", "made"}, "no input files"},
      {{"info"}, "no input files"},
      {{"info", "a.spc", "--jsn"}, "unknown option '--jsn'"},
      {{"reduce", "a.spc", "sub/a.spc", "-r", "1", "-o", "made"},
       "'a.spc' and 'sub/a.spc' would both be written as 'made/a.bpd'"},
  };
  for (const Refused& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    const std::string dir = e2e::make_temp_dir("verb-refused");
    fs::create_directory(dir + "/sub");
    e2e::write_file(dir + "/a.spc", e2e::band_file());
    e2e::write_file(dir + "/sub/a.spc", e2e::band_file());
    const auto before = testsupport::file_tree(dir);
    const e2e::RunResult r = e2e::run_tool(dir, c.args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string verb = c.args[0];
    EXPECT_EQ(r.err, "ftsdegrade " + verb + ": " + c.message + "\nTry 'ftsdegrade " + verb + " --help'.\n");
    EXPECT_TRUE(testsupport::file_tree(dir) == before);
    EXPECT_FALSE(fs::exists(dir + "/made"));
    fs::remove_all(dir);
  }
}

TEST(VerbCommandLine, EachVerbHasItsHelpAndTheToolsHelpListsThem) {
  const std::string dir = e2e::make_temp_dir("verb-help");
  const e2e::RunResult all = e2e::run_tool(dir, {"--help"}, "");
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("varnetto.dat"), std::string::npos);
  for (const char* verb : {"reduce", "info", "line-shape"}) {
    SCOPED_TRACE(verb);
    EXPECT_NE(all.out.find(std::string("\n  ") + verb + " "), std::string::npos);
    for (const char* help : {"--help", "-h"}) {
      const e2e::RunResult r = e2e::run_tool(dir, {verb, help}, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind(std::string("usage: ftsdegrade ") + verb + " ", 0), 0u) << r.out;
    }
  }
  EXPECT_TRUE(testsupport::file_tree(dir).empty());
  fs::remove_all(dir);
}

// Only the first argument names a verb: after an option or "--" the word is
// a file name of the parameter-file job.
TEST(VerbCommandLine, AVerbNameElsewhereIsAName) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--", "reduce"}, {"-j", "1", "reduce"}}) {
    const std::string dir = e2e::make_temp_dir("verb-name");
    const e2e::RunResult r = e2e::run_tool(dir, args, "");
    EXPECT_EQ(r.status, 1) << r.err;  // the batch form: no varnetto.dat here
    EXPECT_EQ(r.err.find("ftsdegrade reduce:"), std::string::npos);
    fs::remove_all(dir);
  }
}

// A resolution that cannot reduce a given file is refused for that file
// (status 1, the reason, no output), not met as a failure of the arithmetic.
TEST(VerbCommandLine, ResolutionThatCannotReduceTheFileIsRefusedWithTheRangeItTakes) {
  struct Case {
    std::string resolution;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"1000", "the resolution 1000 cm-1 leaves no output point between 2000 and 2099.92 cm-1: resolutions from "
               "164.659 cm-1 up leave none there\n"},
      {"1e6", "the resolution 1e+06 cm-1 leaves no output point"},
      {"1e-6", "the resolution 1e-06 cm-1 is too fine for the window 2000 to 2099.92 cm-1: its transforms would "
               "be longer than can be counted\n"},
      {"1e-5", "the transform needs 33554432 points, more than the 133000 the storage holds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    const std::string dir = e2e::make_temp_dir("verb-unusable");
    e2e::write_file(dir + "/a.spc", e2e::band_file());
    const e2e::RunResult r = e2e::run_tool(dir, {"reduce", "a.spc", "-r", c.resolution, "-o", "made"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ftsdegrade: a.spc: " + c.reason, 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/made/a.bpd"));
    fs::remove_all(dir);
  }
}

// Infrared spectra are drawn high to low, and windows are written so:
// every verb takes a window in either order to mean the same.
TEST(VerbCommandLine, HighToLowWindowsMeanWhatLowToHighOnesDo) {
  const std::string dir = e2e::make_temp_dir("verb-high-low");
  const std::string data = std::string(FTSD_TEST_DATA) + "/quantify/";
  for (const char* f : {"measured.csv", "gas_a.csv", "gas_b.csv"}) fs::copy_file(data + f, dir + "/" + f);
  const std::vector<std::vector<std::string>> commands = {
      {"reduce", "gas_a.csv", "-r", "2", "--csv", "-o", "out", "-w"},
      {"quantify", "measured.csv", "gas_a.csv", "gas_b.csv", "-a", "nb-medium", "--csv", "-o", "out", "-w"},
      {"match", "gas_b.csv", "measured.csv", "--apodization", "nb-medium", "-o", "out", "--window"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    std::string printed[2];
    std::map<std::string, std::string> written[2];
    const char* windows[] = {"2100:2180", "2180:2100"};
    for (int k = 0; k < 2; ++k) {
      std::vector<std::string> args = command;
      args.push_back(windows[k]);
      const e2e::RunResult r = e2e::run_tool(dir, args, "");
      ASSERT_EQ(r.status, 0) << r.err;
      printed[k] = r.out;
      written[k] = testsupport::file_tree(dir + "/out", true);
      fs::remove_all(dir + "/out");
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_FALSE(written[0].empty());
    EXPECT_TRUE(written[0] == written[1]);
  }
  fs::remove_all(dir);
}

}  // namespace
