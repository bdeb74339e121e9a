// Whole-run test helpers: the recorded cases, and the files below a folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The recorded cases in FTSD_TEST_DATA/e2e: folders with an expected status.
inline std::vector<std::string> recorded_case_names() {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(FTSD_TEST_DATA) / "e2e")) {
    if (fs::exists(entry.path() / "expect" / "rc")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every regular file below `root` by its relative path, with its bytes. With
// `mask_dates`, the date and time of writing in .bpd files (bytes 18 to 23)
// are zeroed, also where a link names one, so that two runs can be compared
// whole even when they straddle a minute.
inline std::map<std::string, std::string> file_tree(const std::filesystem::path& root,
                                                    bool mask_dates = false) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A link is read as the file it names: its name says whether it is a .bpd.
    std::error_code unresolved;
    const fs::path target = e.is_symlink() ? fs::canonical(e.path(), unresolved) : e.path();
    const std::string name = (unresolved ? e.path() : target).filename().string();
    const bool bpd = name.size() >= 4 && name.compare(name.size() - 4, 4, ".bpd") == 0;
    if (mask_dates && bpd && bytes.size() > 24) {
      bytes.replace(18, 6, 6, '\0');
    }
    files[fs::relative(e.path(), root).generic_string()] = bytes;
  }
  return files;
}

// Lines of a text without their line ends (a CR before the LF included);
// blank lines only with `keep_blank`.
inline std::deque<std::string> text_lines(const std::string& text, bool keep_blank) {
  std::deque<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (keep_blank || !line.empty()) out.push_back(line);
    start = nl + 1;
  }
  return out;
}

// Copies a recorded case's working folder (case_dir/work) to `work`, every
// entry writable, and makes the folders its `dirs` file lists.
inline void copy_recorded_work(const std::filesystem::path& case_dir, const std::filesystem::path& work) {
  namespace fs = std::filesystem;
  fs::copy(case_dir / "work", work, fs::copy_options::recursive);
  fs::permissions(work, fs::perms::owner_all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_exec, fs::perm_options::add);
  }
  std::ifstream in(case_dir / "dirs", std::ios::binary);
  const std::string dirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& d : text_lines(dirs, false)) fs::create_directories(work / d);
}

// A run's files (`after`) against the recorded ones: every expected file is
// there and passes `same(rel, expected, got)`; every other file is as it
// was `before` the run.
using SameFile = std::function<void(const std::string& rel, const std::string& expected,
                                    const std::string& got)>;
inline void expect_recorded_files(const std::map<std::string, std::string>& expected,
                                  const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after, const SameFile& same) {
  for (const auto& [rel, bytes] : expected) {
    auto it = after.find(rel);
    if (it == after.end()) {
      ADD_FAILURE() << "missing output file " << rel;
      continue;
    }
    same(rel, bytes, it->second);
  }
  for (const auto& [rel, bytes] : after) {
    if (expected.count(rel)) continue;
    auto it = before.find(rel);
    if (it == before.end()) {
      ADD_FAILURE() << "unexpected file " << rel;
    } else {
      EXPECT_TRUE(bytes == it->second) << "input file changed: " << rel;
    }
  }
}

}  // namespace testsupport
