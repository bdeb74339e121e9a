// Output files put in place as a set, all or none; the temporary files of
// ended processes found and removed; files told apart by identity.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
  const std::string e = std::to_string(ended);
  const std::string gone = "x.bpd.tmp" + e + "-3.ftsdegrade";
  const std::vector<std::string> kept = {
      "x.bpd.tmp" + std::to_string(::getpid()) + "-0.ftsdegrade",  // this process's own
      "x.bpd.tmp1-0.ftsdegrade",                                   // a process that runs
      "data.tmp" + e + "-1",  // the user's: no mark of the tool
      "x.bpd",
      "notes.tmp",
      "x.tmpabc-1.ftsdegrade",
      "x.tmp" + e + "-.ftsdegrade",
      ".tmp12-1.ftsdegrade",
      "x.tmp" + e + "-1.ftsdegradeX"};
  dir.write(gone, "left");
  for (const std::string& k : kept) dir.write(k, "keep");
  EXPECT_TRUE(platform::remove_abandoned_temporaries(dir.path("")).empty());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.entries(), expected);
}

// The CRC-32 of zip and PNG, from its table.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::uint32_t c = 0xFFFFFFFFu;
  for (const unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// A whole record of `lines`: the tool's first line, the lines, and the
// end line with the checksum of all before it.
std::string whole_record(const std::string& lines) {
  const std::string text = "ftsdegrade commit record\n" + lines;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc32(text)));
  return text + "end " + hex + "\n";
}

// The temporary file N of process `pid` for `target`.
std::string tmp(const std::string& target, const std::string& pid, int n) {
  return target + ".tmp" + pid + "-" + std::to_string(n) + ".ftsdegrade";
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
  auto t = [&](const std::string& target, int n) { return tmp(target, pid, n); };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string record_name;
    std::string record;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"committing, the first file moved",
       {{"a.bpd", "new a"}, {t("a.bpd", 1), "old a"}, {"a.csv", "old csv"}, {t("a.csv", 0), "new csv"},
        {t("a.csv", 1), "old csv"}, {t("a.svg", 0), "new svg"}, {"a.svg", "old svg"}},
       "a.bpd.commit" + pid + "-0",
       whole_record(record_line('k', t("a.bpd", 0), "a.bpd", t("a.bpd", 1)) +
                    record_line('k', t("a.csv", 0), "a.csv", t("a.csv", 1)) +
                    record_line('l', t("a.svg", 0), "a.svg", "")),
       {{"a.bpd", "new a"}, {"a.csv", "new csv"}, {"a.svg", "new svg"}}},
      {"committing a new set, nothing moved yet",
       {{t("b.bpd", 0), "new b"}, {t("b.csv", 0), "new csv"}},
       "b.bpd.commit" + pid + "-2",
       whole_record(record_line('n', t("b.bpd", 0), "b.bpd", "") + record_line('l', t("b.csv", 0), "b.csv", "")),
       {{"b.bpd", "new b"}, {"b.csv", "new csv"}}},
      {"undoing, the first file not yet put back",
       {{"a.bpd", "new a"}, {t("a.bpd", 1), "old a"}, {"a.csv", "new csv"}, {t("a.csv", 1), "old csv"},
        {t("a.svg", 0), "new svg"}, {"a.svg", "old svg"}},
       "a.bpd.undo" + pid + "-0",
       whole_record(record_line('k', t("a.bpd", 0), "a.bpd", t("a.bpd", 1)) +
                    record_line('k', t("a.csv", 0), "a.csv", t("a.csv", 1)) +
                    record_line('l', t("a.svg", 0), "a.svg", "")),
       {{"a.bpd", "old a"}, {"a.csv", "old csv"}, {"a.svg", "old svg"}}},
      {"undoing, a file that had no older one",
       {{"c.bpd", "new c"}, {t("c.csv", 0), "new csv"}, {"c.csv", "old csv"}},
       "c.bpd.undo" + pid + "-0",
       whole_record(record_line('n', t("c.bpd", 0), "c.bpd", "") + record_line('l', t("c.csv", 0), "c.csv", "")),
       {{"c.csv", "old csv"}}},
      {"a record still in its temporary file: nothing was moved",
       {{"a.bpd", "old a"}, {t("a.bpd", 0), "new a"}, {t("a.bpd", 1), "old a"}, {"a.csv", "old csv"},
        {t("a.csv", 0), "new csv"}},
       t("a.bpd.commit" + pid + "-0", 0),
       whole_record(record_line('k', t("a.bpd", 0), "a.bpd", t("a.bpd", 1)) +
                    record_line('l', t("a.csv", 0), "a.csv", "")),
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

// Files named like a record of an ended process that fail its check (no
// mark of the tool, a torn or changed record, names outside its own set)
// are never followed: the user's files, the record and every temporary
// file of its process stay as they are, and the record is reported.
TEST(AbandonedCommit, RecordsThatFailTheirCheckLeaveEveryFileAlone) {
  const std::string pid = std::to_string(ended_process());
  auto t = [&](const std::string& target, int n) { return tmp(target, pid, n); };
  // A set half new: a.bpd moved in, the older one kept aside, a.csv not yet.
  const std::vector<std::pair<std::string, std::string>> half_new = {
      {"a.bpd", "new a"}, {t("a.bpd", 1), "old a"}, {"a.csv", "old csv"}, {t("a.csv", 0), "new csv"}};
  const std::string lines =
      record_line('k', t("a.bpd", 0), "a.bpd", t("a.bpd", 1)) + record_line('l', t("a.csv", 0), "a.csv", "");
  const std::string whole = whole_record(lines);
  std::string changed = whole;
  changed[changed.find("a.csv")] = 'b';
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string record_name;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"another's file: an undo record removing thesis.txt",
       {{"thesis.txt", "chapter 1"}},
       "thesis.txt.undo" + pid + "-1",
       record_line('n', t("thesis.txt", 0), "thesis.txt", "") + "end\n"},
      {"the tool's mark and checksum, but a user's file as the new one",
       {{"notes.txt", "my notes"}, {"draft.txt", "a draft"}},
       "notes.txt.commit" + pid + "-0",
       whole_record(record_line('l', "draft.txt", "notes.txt", ""))},
      {"a temporary file of another process",
       {{"notes.txt", "my notes"}, {tmp("notes.txt", "1", 0), "a draft"}},
       "notes.txt.commit" + pid + "-0",
       whole_record(record_line('l', tmp("notes.txt", "1", 0), "notes.txt", ""))},
      {"named after a file not its first", half_new, "a.csv.commit" + pid + "-0", whole},
      {"torn: no end line", half_new, "a.bpd.commit" + pid + "-0", "ftsdegrade commit record\n" + lines},
      {"torn inside a line", half_new, "a.bpd.commit" + pid + "-0", whole.substr(0, 40)},
      {"a byte changed", half_new, "a.bpd.undo" + pid + "-0", changed},
      {"without the tool's first line", half_new, "a.bpd.commit" + pid + "-0",
       whole.substr(whole.find('\n') + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder dir;
    std::vector<std::pair<std::string, std::string>> files = c.files;
    files.emplace_back(c.record_name, c.record);
    files.emplace_back(t("stray", 4), "a temporary of the same process");
    for (const auto& [name, bytes] : files) dir.write(name, bytes);
    EXPECT_EQ(platform::remove_abandoned_temporaries(dir.path("")),
              (std::vector<platform::LeftFile>{{dir.path("") + c.record_name, true}}));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
      names.push_back(name);
      EXPECT_EQ(dir.read(name), bytes) << name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.entries(), names);
  }
}

// A set that cannot be completed yet (a target became a folder) keeps its
// record and every file the record names, for a later run.
TEST(AbandonedCommit, SetThatCannotBeCompletedKeepsItsRecordAndFiles) {
  const std::string pid = std::to_string(ended_process());
  auto t = [&](const std::string& target, int n) { return tmp(target, pid, n); };
  Folder dir;
  dir.write("a.bpd", "new a");
  dir.write(t("a.bpd", 1), "old a");
  dir.write(t("a.csv", 0), "new csv");
  fs::create_directory(dir.path("a.csv"));
  dir.write("a.csv/inside", "x");
  dir.write(t("stray", 4), "stray");
  const std::string record = "a.bpd.commit" + pid + "-0";
  dir.write(record, whole_record(record_line('k', t("a.bpd", 0), "a.bpd", t("a.bpd", 1)) +
                                 record_line('l', t("a.csv", 0), "a.csv", "")));
  EXPECT_EQ(platform::remove_abandoned_temporaries(dir.path("")),
            (std::vector<platform::LeftFile>{{dir.path("") + record, false}}));
  std::vector<std::string> expected{"a.bpd", record, t("a.bpd", 1), "a.csv", t("a.csv", 0)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.entries(), expected);
}

// A record of a process that still runs is its own business.
TEST(AbandonedCommit, RecordOfARunningProcessIsLeftAlone) {
  Folder dir;
  const std::string record = whole_record(record_line('l', tmp("a.bpd", "1", 0), "a.bpd", ""));
  dir.write(tmp("a.bpd", "1", 0), "new a");
  dir.write("a.bpd.commit1-0", record);
  EXPECT_TRUE(platform::remove_abandoned_temporaries(dir.path("")).empty());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.bpd.commit1-0", tmp("a.bpd", "1", 0)}));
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
