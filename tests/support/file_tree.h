// Whole-run test helpers: the recorded cases, and the files below a folder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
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
// are zeroed, so that two runs can be compared whole.
inline std::map<std::string, std::string> file_tree(const std::filesystem::path& root,
                                                    bool mask_dates = false) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = e.path().filename().string();
    const bool bpd = name.size() >= 4 && name.compare(name.size() - 4, 4, ".bpd") == 0;
    if (mask_dates && bpd && bytes.size() > 24) {
      bytes.replace(18, 6, 6, '\0');
    }
    files[fs::relative(e.path(), root).generic_string()] = bytes;
  }
  return files;
}

}  // namespace testsupport
