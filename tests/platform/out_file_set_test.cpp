// Output files put in place as a set, all or none; the temporary files of
// ended processes found and removed; files told apart by identity.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

class Folder {
 public:
  Folder() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("ftsd_platform_" + std::to_string(random()) + "_" +
                                        std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path dir_;
};

void prepare(platform::OutFile& f, const std::string& path, const std::string& bytes) {
  ASSERT_EQ(f.create(path), platform::OpenStatus::ok);
  ASSERT_EQ(f.write(bytes.data(), bytes.size()), platform::IoStatus::ok);
  ASSERT_EQ(f.finish(), platform::IoStatus::ok);
}

TEST(OutFileSet, ReplacesEveryFileAndLeavesNoTemporary) {
  Folder dir;
  dir.write("a.bpd", "old a");
  platform::OutFile a, b, c;
  prepare(a, dir.path("a.bpd"), "new a");
  prepare(b, dir.path("a.csv"), "new csv");
  prepare(c, dir.path("a.svg"), "new svg");
  platform::OutFile* set[] = {&a, &b, &c};
  std::size_t failed = 99;
  ASSERT_EQ(platform::publish_set(set, 3, failed), platform::IoStatus::ok);
  EXPECT_EQ(dir.read("a.bpd"), "new a");
  EXPECT_EQ(dir.read("a.csv"), "new csv");
  EXPECT_EQ(dir.read("a.svg"), "new svg");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.bpd", "a.csv", "a.svg"}));
}

// A later file that cannot be moved into place (its name became a folder
// after it was written) puts the earlier ones back as they were.
TEST(OutFileSet, LaterMoveFailingPutsEarlierFilesBack) {
  struct Case {
    const char* what;
    bool older_first;
  };
  for (const Case& c : {Case{"older first file", true}, Case{"no first file before", false}}) {
    SCOPED_TRACE(c.what);
    Folder dir;
    if (c.older_first) dir.write("a.bpd", "old a");
    dir.write("a.csv", "old csv");
    platform::OutFile a, b, d;
    prepare(a, dir.path("a.bpd"), "new a");
    prepare(b, dir.path("a.csv"), "new csv");
    prepare(d, dir.path("a.jdx"), "new jdx");
    fs::create_directory(dir.path("a.jdx"));
    dir.write("a.jdx/inside", "x");
    platform::OutFile* set[] = {&a, &b, &d};
    std::size_t failed = 99;
    EXPECT_NE(platform::publish_set(set, 3, failed), platform::IoStatus::ok);
    EXPECT_EQ(failed, 2u);
    EXPECT_EQ(dir.read("a.csv"), "old csv");
    if (c.older_first) {
      EXPECT_EQ(dir.read("a.bpd"), "old a");
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.bpd", "a.csv", "a.jdx"}));
    } else {
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.csv", "a.jdx"}));
    }
  }
}

TEST(AbandonedTemporaries, OnlyThoseOfEndedProcessesAreRemoved) {
  Folder dir;
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const std::string gone = "x.bpd.tmp" + std::to_string(ended) + "-3";
  const std::vector<std::string> kept = {
      "x.bpd.tmp" + std::to_string(::getpid()) + "-0",  // this process's own
      "x.bpd.tmp1-0",                                   // a process that runs
      "x.bpd",        "notes.tmp", "x.tmpabc-1", "x.tmp" + std::to_string(ended) + "-", ".tmp12-1"};
  dir.write(gone, "left");
  for (const std::string& k : kept) dir.write(k, "keep");
  EXPECT_TRUE(platform::remove_abandoned_temporaries(dir.path("")).empty());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.entries(), expected);
}

// A record's line: KIND and the temporary, target and kept names, each
// preceded by its length.
std::string record_line(char kind, const std::string& temporary, const std::string& target,
                        const std::string& kept) {
  std::string line(1, kind);
  for (const std::string* n : {&temporary, &target, &kept}) {
    line.append(" ").append(std::to_string(n->size())).append(":").append(*n);
  }
  line.append("\n");
  return line;
}

pid_t ended_process() {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  return ended;
}

// What a process that ended between two moves of a set leaves, and what
// the next run's tidying makes of it: each set whole, older or newer, and
// no temporary file or record left.
TEST(AbandonedCommit, NextRunCompletesOrUndoesTheSet) {
  const std::string pid = std::to_string(ended_process());
  const std::string t = ".tmp" + pid + "-";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string record_name;
    std::string record;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"committing, the first file moved",
       {{"a.bpd", "new a"}, {"a.bpd" + t + "1", "old a"}, {"a.csv", "old csv"}, {"a.csv" + t + "0", "new csv"},
        {"a.csv" + t + "1", "old csv"}, {"a.svg" + t + "0", "new svg"}, {"a.svg", "old svg"}},
       "a.bpd.commit" + pid + "-0",
       record_line('k', "a.bpd" + t + "0", "a.bpd", "a.bpd" + t + "1") +
           record_line('k', "a.csv" + t + "0", "a.csv", "a.csv" + t + "1") +
           record_line('l', "a.svg" + t + "0", "a.svg", "") + "end\n",
       {{"a.bpd", "new a"}, {"a.csv", "new csv"}, {"a.svg", "new svg"}}},
      {"committing a new set, nothing moved yet",
       {{"b.bpd" + t + "0", "new b"}, {"b.csv" + t + "0", "new csv"}},
       "b.bpd.commit" + pid + "-2",
       record_line('n', "b.bpd" + t + "0", "b.bpd", "") + record_line('l', "b.csv" + t + "0", "b.csv", "") +
           "end\n",
       {{"b.bpd", "new b"}, {"b.csv", "new csv"}}},
      {"undoing, the first file not yet put back",
       {{"a.bpd", "new a"}, {"a.bpd" + t + "1", "old a"}, {"a.csv", "new csv"}, {"a.csv" + t + "1", "old csv"},
        {"a.svg" + t + "0", "new svg"}, {"a.svg", "old svg"}},
       "a.bpd.undo" + pid + "-0",
       record_line('k', "a.bpd" + t + "0", "a.bpd", "a.bpd" + t + "1") +
           record_line('k', "a.csv" + t + "0", "a.csv", "a.csv" + t + "1") +
           record_line('l', "a.svg" + t + "0", "a.svg", "") + "end\n",
       {{"a.bpd", "old a"}, {"a.csv", "old csv"}, {"a.svg", "old svg"}}},
      {"undoing, a file that had no older one",
       {{"c.bpd", "new c"}, {"c.csv" + t + "0", "new csv"}, {"c.csv", "old csv"}},
       "c.bpd.undo" + pid + "-0",
       record_line('n', "c.bpd" + t + "0", "c.bpd", "") + record_line('l', "c.csv" + t + "0", "c.csv", "") +
           "end\n",
       {{"c.csv", "old csv"}}},
      {"a record cut short: nothing was moved",
       {{"a.bpd", "old a"}, {"a.bpd" + t + "0", "new a"}, {"a.bpd" + t + "1", "old a"}, {"a.csv", "old csv"},
        {"a.csv" + t + "0", "new csv"}},
       "a.bpd.commit" + pid + "-0",
       record_line('k', "a.bpd" + t + "0", "a.bpd", "a.bpd" + t + "1") +
           record_line('l', "a.csv" + t + "0", "a.csv", "").substr(0, 8),
       {{"a.bpd", "old a"}, {"a.csv", "old csv"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder dir;
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    dir.write(c.record_name, c.record);
    EXPECT_TRUE(platform::remove_abandoned_temporaries(dir.path("")).empty());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.expected) {
      names.push_back(name);
      EXPECT_EQ(dir.read(name), bytes) << name;
    }
    EXPECT_EQ(dir.entries(), names);
  }
}

// A set that cannot be completed yet (a target became a folder) keeps its
// record and every file the record names, for a later run.
TEST(AbandonedCommit, SetThatCannotBeCompletedKeepsItsRecordAndFiles) {
  const std::string pid = std::to_string(ended_process());
  const std::string t = ".tmp" + pid + "-";
  Folder dir;
  dir.write("a.bpd", "new a");
  dir.write("a.bpd" + t + "1", "old a");
  dir.write("a.csv" + t + "0", "new csv");
  fs::create_directory(dir.path("a.csv"));
  dir.write("a.csv/inside", "x");
  dir.write("stray" + t + "4", "stray");
  const std::string record = "a.bpd.commit" + pid + "-0";
  dir.write(record, record_line('k', "a.bpd" + t + "0", "a.bpd", "a.bpd" + t + "1") +
                        record_line('l', "a.csv" + t + "0", "a.csv", "") + "end\n");
  EXPECT_EQ(platform::remove_abandoned_temporaries(dir.path("")),
            std::vector<std::string>{dir.path("") + record});
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.bpd", record, "a.bpd" + t + "1", "a.csv", "a.csv" + t + "0"}));
}

// A record of a process that still runs is its own business.
TEST(AbandonedCommit, RecordOfARunningProcessIsLeftAlone) {
  Folder dir;
  const std::string t = ".tmp1-";
  dir.write("a.bpd" + t + "0", "new a");
  dir.write("a.bpd.commit1-0", record_line('l', "a.bpd" + t + "0", "a.bpd", "") + "end\n");
  EXPECT_TRUE(platform::remove_abandoned_temporaries(dir.path("")).empty());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.bpd.commit1-0", "a.bpd" + t + "0"}));
}

TEST(FileIdentity, SameFileThroughAnyNameOrLink) {
  Folder dir;
  dir.write("a", "a");
  dir.write("b", "a");
  fs::create_symlink(dir.path("a"), dir.path("link"));
  fs::create_hard_link(dir.path("a"), dir.path("hard"));
  const auto a = platform::file_id(dir.path("a"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(platform::file_id(dir.path("link")), a);
  EXPECT_EQ(platform::file_id(dir.path("hard")), a);
  EXPECT_EQ(platform::file_id(dir.path("./a")), a);
  EXPECT_NE(platform::file_id(dir.path("b")), a);
  EXPECT_FALSE(platform::file_id(dir.path("missing")).has_value());
}

}  // namespace
