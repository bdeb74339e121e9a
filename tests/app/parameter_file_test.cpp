// The parameter file as the tool reads it at start: failures end the run with
// their report or stop before any spectrum is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "binary_run.h"

namespace fs = std::filesystem;

namespace {


e2e::RunResult run_with(const std::string& varnetto, const std::string& tag) {
  const fs::path root = e2e::make_temp_dir(tag);
  e2e::write_file((root / "work" / "varnetto.dat").string(), varnetto);
  auto r = e2e::run_tool((root / "work").string(), {}, "");
  fs::remove_all(root);
  return r;
}

// A complete parameter file for one missing input file, with one record
// replaced; the failure must come before the input file is opened.
std::string params_with(int record, const std::string& value) {
  std::string lines[] = {"1", "missing.spc", "out", "0", "0.5", "0.0", "1", "2030", "2170", "1", "1.0", "1.0"};
  lines[record] = value;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST(ParameterFile, NumberSyntaxFailuresAreReportedAgainstTheFile) {
  struct Case {
    int record;
    const char* value;
    const char* report;
  };
  const Case cases[] = {
      {0, "1.0", "F6101"},       {0, "99999999999", "F6100"}, {4, "0.5x", "F6103"},
      {4, "1e999", "F6102"},     {4, "'0.5'", "F6504"},       {3, "0*1", "F6502"},
      {3, "2*1*1", "F6503"},     {6, "40#1", "F6303"},        {6, "2#1#1", "F6302"},
      {9, "one", "F6101"},
  };
  for (const Case& c : cases) {
    auto r = run_with(params_with(c.record, c.value), "syntax");
    EXPECT_EQ(r.status, 1) << c.value;
    EXPECT_EQ(r.out, "") << c.value;
    EXPECT_EQ(r.err.substr(0, 44), std::string("\r\nrun-time error ") + c.report + ": READ(varnetto.dat)\r\n")
        << c.value;
  }
}

TEST(ParameterFile, MissingFileAndEarlyEnd) {
  const fs::path root = e2e::make_temp_dir("missing");
  auto missing = e2e::run_tool((root / "work").string(), {}, "");
  fs::remove_all(root);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "\r\nrun-time error F6416: OPEN(varnetto.dat)\r\n- file not found\r\n");

  std::string full = params_with(9, "0");
  std::string short_by_one = full.substr(0, full.find("0\r\n", full.find("2170")));
  auto early = run_with(short_by_one, "early");
  EXPECT_EQ(early.status, 1);
  EXPECT_EQ(early.err, "\r\nrun-time error F6501: READ(varnetto.dat)\r\n- end of file encountered\r\n");
}

TEST(ParameterFile, NoFilesEndsWithThePlainStop) {
  auto r = run_with("0\nout\n0\n0.5\n0\n1\n2030\n2170\n2\n1\n1\n", "nofiles");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Stop - Program terminated.\r\n");
  EXPECT_EQ(r.err, "");
  // The records after the count must still be there.
  auto cut = run_with("-3\nout\n0\n", "nofiles-short");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err.substr(0, 44), "\r\nrun-time error F6501: READ(varnetto.dat)\r\n");
}

TEST(ParameterFile, CountAboveTheListAndUnknownApodizationAreRefused) {
  auto many = run_with("101\n", "many");
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.out, "Too many input files: 101 listed, at most 100 allowed\r\n");
  EXPECT_EQ(many.err, "");

  auto apod = run_with(params_with(6, "7"), "apod");
  EXPECT_EQ(apod.status, 1);
  EXPECT_EQ(apod.out, "Apodization code 7 is not one of 0 to 6\r\n");
  auto negative = run_with(params_with(6, "-1"), "apod-neg");
  EXPECT_EQ(negative.out, "Apodization code -1 is not one of 0 to 6\r\n");
}

TEST(BlankFileName, TakesTheArgumentThenPromptsUntilInputEnds) {
  // Two blank names: the first takes the command-line argument (a missing
  // file, so the open reports it under that name).
  const fs::path root = e2e::make_temp_dir("blank");
  e2e::write_file((root / "work" / "varnetto.dat").string(),
                  "2\n   \n\nout\n0\n0.5\n0\n1\n2030\n2170\n0\n");
  auto r = e2e::run_tool((root / "work").string(), {"  given.spc "}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6416: OPEN(given.spc)\r\n- file not found\r\n");
  // Without an argument the prompt shows the reader's unit, and the end of
  // standard input ends the run instead of prompting forever.
  auto p = e2e::run_tool((root / "work").string(), {}, "   \n");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out,
            "File name missing or blank - please enter file name\r\nUNIT 10? "
            "File name missing or blank - please enter file name\r\nUNIT 10? ");
  EXPECT_EQ(p.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
  fs::remove_all(root);
}

}  // namespace
