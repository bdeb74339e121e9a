// The recorded whole runs (data/e2e) once more, as jobs run in this process
// through app::run_job: the console transcript, the exit status and the
// files written must be those the tool itself gives. This is where the
// run-time reports are checked to come out at the same point, after the
// same console text, as they always have.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/batch/run_driver.h"
#include "support/scripted_io.h"
#include "support/spc_files.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class RecordedJob : public testing::TestWithParam<std::string> {};

TEST_P(RecordedJob, RunsAsRecorded) {
  const fs::path dir = fs::path(FTSD_TEST_DATA) / "e2e" / GetParam();
  spctest::TempDir temp;
  const fs::path work = temp.path("work");
  testsupport::copy_recorded_work(dir, work);
  const auto before = testsupport::file_tree(work);

  app::RunOptions options;
  options.directory = work.string();
  for (const std::string& a : testsupport::text_lines(slurp(dir / "args"), false)) options.names.push_back(a);
  // Standard input was a pipe: its lines are the replies, then its end.
  testsupport::ScriptedIo io(testsupport::text_lines(slurp(dir / "stdin"), true));
  const int status = app::run_job(options, io);

  EXPECT_EQ(status, std::stoi(slurp(dir / "expect" / "rc")));
  EXPECT_EQ(io.out, slurp(dir / "expect" / "stdout"));
  EXPECT_EQ(io.err, slurp(dir / "expect" / "stderr"));
  EXPECT_TRUE(io.commands.empty());

  // Files: those expected, equal but for the date and time of writing
  // (bytes 18 to 23); every other file as it was.
  const auto expected = testsupport::file_tree(dir / "expect" / "files");
  testsupport::expect_recorded_files(
      expected, before, testsupport::file_tree(work),
      [](const std::string& rel, std::string want, std::string got) {
        ASSERT_EQ(got.size(), want.size()) << rel;
        if (want.size() >= 24) {
          std::fill(got.begin() + 18, got.begin() + 24, '\0');
          std::fill(want.begin() + 18, want.begin() + 24, '\0');
        }
        EXPECT_TRUE(got == want) << rel << " differs";
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordedJob, testing::ValuesIn(testsupport::recorded_case_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
