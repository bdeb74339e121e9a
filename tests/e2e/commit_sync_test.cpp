// The order of a set's commit on the disk, as strace sees the tool's system
// calls: every new file and the record synced, and the folder synced after
// the record went in place, before the first of the set's renames; the
// folder synced again after the last. Skipped where strace is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"

namespace fs = std::filesystem;

namespace {

struct Call {
  bool sync = false;  // else a rename
  std::string path;   // what was synced, or the rename's new name
  std::string from;   // the rename's old name
};

std::string base_name(const std::string& path) { return fs::path(path).filename().string(); }

// The fsync and rename calls in strace's log (-y: a file descriptor shown
// with its path).
std::vector<Call> calls_in(const std::string& log) {
  static const std::regex sync(R"re((?:fsync|fdatasync)\(\d+<([^>]*)>\) = 0)re");
  static const std::regex rename(R"re(rename(?:at2?)?\((?:[^,]*, )?"([^"]*)", (?:[^,]*, )?"([^"]*)".*= 0)re");
  std::vector<Call> calls;
  std::istringstream lines(log);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, sync)) {
      calls.push_back({true, m[1], ""});
    } else if (std::regex_search(line, m, rename)) {
      calls.push_back({false, m[2], m[1]});
    }
  }
  return calls;
}

TEST(CommitSync, FilesAndRecordSyncedBeforeTheFirstRenameAndTheFolderAfterTheLast) {
  if (std::system("strace -o /dev/null true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  const char* launcher = std::getenv("FTSD_LAUNCHER");
  if (launcher != nullptr && *launcher != '\0') GTEST_SKIP() << "a launcher";
  const std::string dir = e2e::make_temp_dir("commit_sync");
  e2e::write_file(dir + "/a.spc", e2e::band_file());
  fs::create_directory(dir + "/out");
  e2e::write_file(dir + "/out/a.bpd", "older");  // kept aside, then replaced
  std::vector<std::string> args{"strace", "-f", "-y", "-qq", "-o", dir + "/trace",
                                "-e",     "trace=fsync,fdatasync,rename,renameat,renameat2"};
  for (const std::string& part : e2e::tool_command()) args.push_back(part);
  for (const char* a : {"reduce", "a.spc", "-r", "2", "-o", "out", "--csv", "--plot", "-q"}) args.push_back(a);
  // LeakSanitizer cannot stop a traced process's threads: off under strace.
  std::string command = "cd '" + dir + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"";
  for (const std::string& a : args) command += " '" + a + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<Call> calls = calls_in(e2e::read_file(dir + "/trace"));
  const std::string folder = fs::canonical(dir + "/out").string();

  std::vector<std::size_t> set_renames;
  std::size_t record_rename = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].sync) continue;
    const std::string name = base_name(calls[i].path);
    if (name == "a.bpd" || name == "a.csv" || name == "a.svg") set_renames.push_back(i);
    if (name.find(".commit") != std::string::npos) record_rename = i;
  }
  ASSERT_EQ(set_renames.size(), 3u);
  const std::size_t first = set_renames.front();
  const std::size_t last = set_renames.back();
  ASSERT_LT(record_rename, first) << "the record goes in place before the set";

  // Whether `name` (a base name) was synced among calls [from, to).
  auto synced = [&](const std::string& name, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (calls[i].sync && base_name(calls[i].path) == name) return true;
    }
    return false;
  };
  for (const std::size_t i : set_renames) EXPECT_TRUE(synced(base_name(calls[i].from), 0, first)) << calls[i].from;
  EXPECT_TRUE(synced(base_name(calls[record_rename].from), 0, record_rename)) << "the record";
  auto folder_synced = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (calls[i].sync && calls[i].path == folder) return true;
    }
    return false;
  };
  EXPECT_TRUE(folder_synced(record_rename + 1, first)) << "the folder, with the record in it";
  EXPECT_TRUE(folder_synced(last + 1, calls.size())) << "the folder, after the last rename";
  fs::remove_all(dir);
}

}  // namespace
