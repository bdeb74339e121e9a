// Whole runs of the tool over recorded cases: each case folder holds the
// working directory (work/), the directories to create (dirs), the
// arguments (args), standard input (stdin) and the expected stdout, stderr,
// exit status and output files (expect/).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "binary_run.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

// Old-format header fields, so that a difference is reported by name.
struct Field {
  std::size_t begin, end;
  const char* name;
};
constexpr Field header_fields[] = {
    {0, 1, "ftflgs"},    {1, 2, "fversn"},   {2, 4, "oexp"},      {4, 8, "onpts"},
    {8, 12, "ofirst"},   {12, 16, "olast"},  {16, 17, "oxtype"},  {17, 18, "oytype"},
    {24, 32, "ores"},    {32, 34, "opeakpt"}, {34, 36, "onscans"}, {36, 64, "ospare"},
    {64, 194, "ocmnt"},  {194, 224, "ocatxt"}, {224, 256, "osubh1"}};

// Output SPC files are equal field by field, but for the date and time of
// writing (bytes 18 to 23), and ordinate by ordinate.
void expect_same_output_file(const std::string& rel, const std::string& expected,
                             const std::string& got) {
  ASSERT_EQ(got.size(), expected.size()) << rel;
  ASSERT_GE(expected.size(), 256u) << rel;
  for (const Field& f : header_fields) {
    EXPECT_EQ(got.substr(f.begin, f.end - f.begin), expected.substr(f.begin, f.end - f.begin))
        << rel << ": header field " << f.name;
  }
  for (std::size_t at = 256; at + 4 <= got.size(); at += 4) {
    if (got.compare(at, 4, expected, at, 4) != 0) {
      ADD_FAILURE() << rel << ": ordinate " << (at - 256) / 4 + 1 << " differs";
      break;
    }
  }
}

// Each case runs with the tool's default number of workers and with four:
// the records hold for both.
using CaseAndJobs = std::tuple<std::string, std::string>;
class RecordedCase : public testing::TestWithParam<CaseAndJobs> {};

TEST_P(RecordedCase, RunsAsRecorded) {
  const std::string& name = std::get<0>(GetParam());
  const std::string& jobs = std::get<1>(GetParam());
  const fs::path dir = fs::path(FTSD_TEST_DATA) / "e2e" / name;
  const fs::path root = e2e::make_temp_dir(name);
  const fs::path work = root / "work";
  testsupport::copy_recorded_work(dir, work);
  const auto before = testsupport::file_tree(work);
  std::vector<std::string> args;
  if (!jobs.empty()) args = {"-j", jobs};
  for (const std::string& a : testsupport::text_lines(e2e::read_file((dir / "args").string()), false)) args.push_back(a);
  const auto r = e2e::run_tool(work.string(), args, e2e::read_file((dir / "stdin").string()));

  EXPECT_EQ(r.status, std::stoi(e2e::read_file((dir / "expect" / "rc").string())));
  EXPECT_EQ(r.out, e2e::read_file((dir / "expect" / "stdout").string()));
  EXPECT_EQ(r.err, e2e::read_file((dir / "expect" / "stderr").string()));

  testsupport::expect_recorded_files(testsupport::file_tree(dir / "expect" / "files"), before,
                                     testsupport::file_tree(work), expect_same_output_file);
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordedCase,
                         testing::Combine(testing::ValuesIn(testsupport::recorded_case_names()),
                                          testing::Values(std::string(), std::string("4"))),
                         [](const testing::TestParamInfo<CaseAndJobs>& info) {
                           const std::string& jobs = std::get<1>(info.param);
                           return std::get<0>(info.param) + (jobs.empty() ? "" : "_j" + jobs);
                         });

}  // namespace
