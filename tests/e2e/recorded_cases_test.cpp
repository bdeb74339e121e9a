// Whole runs of the tool over recorded cases: each case folder holds the
// working directory (work/), the directories to create (dirs), the
// arguments (args), standard input (stdin) and the expected stdout, stderr,
// exit status and output files (expect/).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "binary_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(FTSD_TEST_DATA) / "e2e")) {
    if (fs::exists(entry.path() / "expect" / "rc")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      files[fs::relative(e.path(), root).generic_string()] = e2e::read_file(e.path().string());
    }
  }
  return files;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    if (nl > start) out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Output SPC files are equal but for the date and time bytes 18 to 23.
void expect_same_output_file(const std::string& rel, std::string expected, std::string got) {
  ASSERT_EQ(got.size(), expected.size()) << rel;
  if (expected.size() >= 24 && expected[1] == 'M') {
    for (std::size_t i = 18; i < 24; ++i) expected[i] = got[i] = 0;
  }
  std::size_t first = 0;
  while (first < got.size() && got[first] == expected[first]) ++first;
  EXPECT_EQ(first, got.size()) << rel << " differs first at byte " << first;
}

class RecordedCase : public testing::TestWithParam<std::string> {};

TEST_P(RecordedCase, RunsAsRecorded) {
  const fs::path dir = fs::path(FTSD_TEST_DATA) / "e2e" / GetParam();
  const fs::path root = e2e::make_temp_dir(GetParam());
  const fs::path work = root / "work";
  fs::copy(dir / "work", work, fs::copy_options::recursive);
  for (fs::path p : {work}) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_exec, fs::perm_options::add);
  }
  for (const std::string& d : lines_of(e2e::read_file((dir / "dirs").string()))) {
    fs::create_directories(work / d);
  }
  const auto before = snapshot(work);
  const auto r = e2e::run_tool(work.string(), lines_of(e2e::read_file((dir / "args").string())),
                               e2e::read_file((dir / "stdin").string()));

  EXPECT_EQ(r.status, std::stoi(e2e::read_file((dir / "expect" / "rc").string())));
  EXPECT_EQ(r.out, e2e::read_file((dir / "expect" / "stdout").string()));
  EXPECT_EQ(r.err, e2e::read_file((dir / "expect" / "stderr").string()));

  const auto expected = snapshot(dir / "expect" / "files");
  const auto after = snapshot(work);
  for (const auto& [rel, bytes] : expected) {
    auto it = after.find(rel);
    if (it == after.end()) {
      ADD_FAILURE() << "missing output file " << rel;
      continue;
    }
    expect_same_output_file(rel, bytes, it->second);
  }
  for (const auto& [rel, bytes] : after) {
    if (expected.count(rel)) continue;
    auto it = before.find(rel);
    if (it == before.end()) {
      ADD_FAILURE() << "unexpected file " << rel;
    } else {
      EXPECT_EQ(bytes, it->second) << "input file changed: " << rel;
    }
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordedCase, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
