// The tool's command line, run as a user would: what each option does, and
// that help, version and refused command lines touch nothing.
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

// A job folder: two spectra, a parameter file and the output folder.
std::string job_folder(const std::string& tag, const std::vector<std::string>& names = {"a.spc", "b.spc"}) {
  // The job lies one level below the temporary folder, so run_command's job.stdin.bytes lands
  // beside it and does not show up when a test compares the job's files before and after a run.
  const std::string dir = e2e::make_temp_dir(tag) + "/job";
  fs::create_directories(dir + "/out");
  e2e::write_file(dir + "/varnetto.dat", e2e::parameters(names));
  e2e::Band band;
  e2e::write_file(dir + "/a.spc", e2e::band_file(band));
  band.peak = 0.8;
  e2e::write_file(dir + "/b.spc", e2e::band_file(band));
  return dir;
}

// Each command line runs twice: in an empty folder, where it must succeed without any input, and
// in a complete job folder, where a reduction could run but must not. The last case puts an option
// and a file name around --help, which must still win.
TEST(CommandLine, HelpAndVersionRunNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string starts;
  };
  const std::vector<Case> cases = {
      {{"--help"}, "usage: ftsdegrade"},
      {{"-h"}, "usage: ftsdegrade"},
      {{"--version"}, "ftsdegrade 1.0.0\n"},
      {{"--csv", "--help", "a.spc"}, "usage: ftsdegrade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    // A folder without a parameter file: reading one would fail.
    const std::string empty = e2e::make_temp_dir("help") + "/none";
    fs::create_directories(empty);
    const e2e::RunResult r = e2e::run_tool(empty, c.args, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_TRUE(fs::is_empty(empty));
    // In a job folder nothing is run or written.
    const std::string job = job_folder("help_job");
    const auto before = testsupport::file_tree(job, true);
    EXPECT_EQ(e2e::run_tool(job, c.args, "").status, 0);
    EXPECT_EQ(testsupport::file_tree(job, true), before);
  }
}

// The cases cover unknown options, a missing value (-j, -C, --directory), a value out of range or
// not a number (0, two), a folder that does not exist, a file name read as an option, and a value
// given to an option that takes none. Each runs in a valid job folder, so an unchanged tree shows
// that the refusal came before any work.
TEST(CommandLine, RefusedCommandLinesExitWithStatusTwoAndTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"-x"}, {"-j"}, {"-j", "0"}, {"--jobs", "two"}, {"-C"},
      {"--directory"}, {"-C", "no-such-folder"}, {"-a.spc"}, {"a.spc", "--plot=yes"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const std::string job = job_folder("refused");
    const auto before = testsupport::file_tree(job, true);
    const e2e::RunResult r = e2e::run_tool(job, args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ftsdegrade: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nusage: ftsdegrade"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::file_tree(job, true), before);
  }
}

// One run started inside its job folder is the reference; each spelling of the option must match
// it in output, status and resulting files.
TEST(CommandLine, DirectoryOptionEqualsARunStartedThere) {
  const std::string here = job_folder("here");
  const e2e::RunResult started_there = e2e::run_tool(here, {}, "");
  ASSERT_EQ(started_there.status, 0) << started_there.out;

  // The first element spells out its type so that the list's element type can be deduced; the
  // second then converts to it.
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{"-C"}, {"--directory"}}) {
    const std::string job = job_folder("there");
    const std::string elsewhere = e2e::make_temp_dir("elsewhere") + "/work";
    std::vector<std::string> args = form;
    args.push_back(job);
    // Started from an empty folder, which must stay empty: a file written relative to the starting
    // folder instead of the job would show there.
    const e2e::RunResult r = e2e::run_tool(elsewhere, args, "");
    EXPECT_EQ(r.out, started_there.out);
    EXPECT_EQ(r.err, started_there.err);
    EXPECT_EQ(r.status, started_there.status);
    EXPECT_EQ(testsupport::file_tree(job, true), testsupport::file_tree(here, true));
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
}

TEST(CommandLine, EachExportOptionWritesItsFileBesideTheBpd) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> extensions;
  };
  const std::vector<Case> cases = {
      {{}, {".bpd"}},
      {{"--csv"}, {".bpd", ".csv"}},
      {{"--jcamp"}, {".bpd", ".jdx"}},
      {{"--plot"}, {".bpd", ".svg"}},
      {{"--csv", "--jcamp", "--plot", "-j", "2"}, {".bpd", ".csv", ".jdx", ".svg"}},
  };
  for (const Case& c : cases) {
    const std::string job = job_folder("exports");
    const e2e::RunResult r = e2e::run_tool(job, c.args, "");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> expected;
    for (const char* base : {"a", "b"}) {
      // With --csv this expects out/a.bpd, out/a.csv, out/b.bpd and out/b.csv. Whole lists are
      // compared, so a file too many fails just as a missing one does.
      for (const std::string& ext : c.extensions) expected.push_back(std::string("out/") + base + ext);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> written;
    for (const auto& [name, bytes] : testsupport::file_tree(job, true)) {
      // The job's inputs lie outside out/ and are left out of the comparison.
      if (name.rfind("out/", 0) == 0) written.push_back(name);
    }
    EXPECT_EQ(written, expected);
  }
}

// The first name in the parameter file is blank and the second is b.spc, so the one argument has a
// single place to go. The spectrum is renamed to -a.spc to match it.
TEST(CommandLine, NamesAfterDoubleDashFillBlankNamesEvenWhenTheyLookLikeOptions) {
  const std::string job = job_folder("dashes", {"", "b.spc"});
  fs::rename(job + "/a.spc", job + "/-a.spc");
  const e2e::RunResult r = e2e::run_tool(job, {"--", "-a.spc"}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The output is named after the parameter file's (blank) name.
  EXPECT_TRUE(fs::exists(job + "/out/.bpd"));
  // The prompt's absence shows that the blank name was filled from the argument and not asked for
  // on standard input.
  EXPECT_EQ(r.out.find("File name missing"), std::string::npos);
  // Without "--" the same argument is an unknown option.
  EXPECT_EQ(e2e::run_tool(job, {"-a.spc"}, "").status, 2);
}

}  // namespace
