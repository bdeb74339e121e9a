// The parameter file as a job reads it at start: failures end the run with
// their report or stop before any spectrum is read.
#include <gtest/gtest.h>

#include <string>

#include "app/batch/run_driver.h"
#include "app/batch/run_parameters.h"
#include "console/console_io.h"
#include "app/batch/value_reader.h"
#include "console/failure.h"
#include "support/failure.h"
#include "support/spc_files.h"

namespace {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

// A whole job in a folder of its own holding only this varnetto.dat.
RunResult run_with(const std::string& varnetto, const std::string& = "") {
  spctest::TempDir dir;
  dir.write("varnetto.dat", spctest::Bytes(varnetto.begin(), varnetto.end()));
  console::TranscriptIo io;
  RunResult r;
  r.status = app::run_job(app::RunOptions{dir.path(""), {}}, io);
  r.out = io.out;
  r.err = io.err;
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
  spctest::TempDir empty;
  console::TranscriptIo io;
  RunResult missing;
  missing.status = app::run_job(app::RunOptions{empty.path(""), {}}, io);
  missing.out = io.out;
  missing.err = io.err;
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

// The records read straight from a value reader: a null value keeps what
// the record held, and the scale factors are read only when scaling is on.
TEST(ReadParameters, RecordsInOrder) {
  app::ValueReader file;
  file.open_text("varnetto.dat", "2\n a.spc\nsub\\b.spc\n out dir\n1\n0.25\n,\n5\n400\n4000\n0\n9\n9\n");
  app::RunParameters p;
  p.settings.shift = 3.5;
  p.settings.scale_factor1 = 7.0;
  app::read_parameters(file, p);
  EXPECT_EQ(p.file_count, 2);
  EXPECT_EQ(std::string(core::view(p.input_names[0])).substr(0, 7), " a.spc ");
  EXPECT_EQ(std::string(core::view(p.input_names[1])).substr(0, 10), "sub\\b.spc ");
  EXPECT_EQ(std::string(core::view(p.output_folder)).substr(0, 9), " out dir ");
  EXPECT_EQ(p.settings.adjust_resolution, 1);
  EXPECT_EQ(p.settings.resolution, 0.25);
  EXPECT_EQ(p.settings.shift, 3.5);
  EXPECT_EQ(p.settings.line_shape.apodization, 5);
  EXPECT_EQ(p.settings.window_low, 400.0);
  EXPECT_EQ(p.settings.window_high, 4000.0);
  EXPECT_FALSE(p.settings.scale_absorbance);
  EXPECT_EQ(p.settings.scale_factor1, 7.0);
}

}  // namespace
