// Verbs killed while they put sets of files in place, with each move into
// place slowed by the test build's pause (FTSD_PAUSE_RENAMES), and then a
// run of another verb into the same folder: every set is whole, the older
// or the newer run's, and no temporary file or commit record is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/detached_run.h"
#include "e2e/job_files.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

namespace {

// Starts the test build of the tool in `dir` with its moves into place
// slowed by `pause_ms`, and no console.
pid_t start(const std::string& dir, const std::vector<std::string>& args, int pause_ms) {
  std::vector<std::string> cmd{e2e::fault_binary()};
  cmd.insert(cmd.end(), args.begin(), args.end());
  return e2e::start_detached(dir, std::move(cmd), {{"FTSD_PAUSE_RENAMES", std::to_string(pause_ms)}});
}

bool has_record(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().find(".commit") != std::string::npos) return true;
  }
  return false;
}

// The files of one set share the name before the first dot (match's
// varnetto.dat joins the reference's set).
std::string set_of(const std::string& name, const std::string& whole_folder_set) {
  if (!whole_folder_set.empty()) return whole_folder_set;
  return name.substr(0, name.find('.'));
}

// Each set in `files` is whole: every file of it, and only those, from the
// older or from the newer run.
void expect_sets_whole(const Files& files, const Files& older, const Files& newer,
                       const std::string& whole_folder_set = {}) {
  std::map<std::string, Files> sets;
  for (const auto& [name, bytes] : files) {
    EXPECT_FALSE(e2e::is_left_over(name)) << name;
    sets[set_of(name, whole_folder_set)][name] = bytes;
  }
  for (const auto& [set, members] : sets) {
    Files old_set, new_set;
    for (const auto& [name, bytes] : older) {
      if (set_of(name, whole_folder_set) == set) old_set[name] = bytes;
    }
    for (const auto& [name, bytes] : newer) {
      if (set_of(name, whole_folder_set) == set) new_set[name] = bytes;
    }
    EXPECT_TRUE(members == old_set || members == new_set) << "set " << set << " is mixed";
  }
  std::size_t count = 0;
  for (const auto& [set, members] : sets) count += members.size();
  EXPECT_EQ(count, older.size());
}

void replace_folder(const std::string& folder, const Files& files) {
  fs::remove_all(folder);
  fs::create_directory(folder);
  for (const auto& [name, bytes] : files) e2e::write_file(folder + "/" + name, bytes);
}

Files without(Files files, const std::string& name) {
  files.erase(name);
  return files;
}

TEST(KilledCommit, ReduceWithEveryExportLeavesEachSetWholeAfterTheNextRun) {
  if (e2e::cannot_stop_runs()) GTEST_SKIP() << "no tool with fault injection, or a launcher";
  const std::string dir = e2e::make_temp_dir("killed_reduce");
  const std::vector<std::string> inputs = {"s0.spc", "s1.spc", "s2.spc", "s3.spc"};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    e2e::Band band;
    band.npts = 800;
    band.peak = 0.2 + 0.05 * static_cast<double>(i);
    e2e::write_file(dir + "/" + inputs[i], e2e::band_file(band));
  }
  e2e::write_file(dir + "/other.spc", e2e::band_file());
  const std::string out = dir + "/out";
  constexpr int pause_ms = 15;
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    auto reduce = [&](const char* res) {
      std::vector<std::string> a{"reduce"};
      a.insert(a.end(), inputs.begin(), inputs.end());
      a.insert(a.end(), {"-r", res, "-o", "out", "--csv", "--jcamp", "--plot", "-j", jobs});
      return a;
    };
    fs::remove_all(out);
    ASSERT_EQ(e2e::wait_for(start(dir, reduce("1"), 0)), 0);
    const Files older = testsupport::file_tree(out, true);
    const Clock::time_point t0 = Clock::now();
    ASSERT_EQ(e2e::wait_for(start(dir, reduce("2"), pause_ms)), 0);
    const Clock::duration run_time = Clock::now() - t0;
    const Files newer = testsupport::file_tree(out, true);
    ASSERT_EQ(older.size(), 4 * inputs.size());
    for (const auto& [name, bytes] : newer) ASSERT_NE(bytes, older.at(name)) << name;

    std::mt19937 random(25);
    int inside_a_set = 0;
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(round);
      replace_folder(out, older);
      const pid_t pid = start(dir, reduce("2"), pause_ms);
      bool ended = false;
      if (round % 2 == 0) {
        // At any instant of the run.
        std::this_thread::sleep_for(
            Clock::duration(std::uniform_int_distribution<Clock::rep>(0, run_time.count())(random)));
      } else {
        // While the first set goes in place, however slow the build.
        int status = 0;
        while (!has_record(out) && !(ended = ::waitpid(pid, &status, WNOHANG) == pid)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 3 * pause_ms)(random)));
      }
      if (!ended) {
        ::kill(pid, SIGKILL);
        e2e::wait_for(pid);
      }
      if (has_record(out)) ++inside_a_set;
      // Another verb writes into the folder next.
      const e2e::RunResult next = e2e::run_tool(dir, {"reduce", "other.spc", "-r", "2", "-o", "out", "-q"}, "");
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(next.err, "");
      expect_sets_whole(without(testsupport::file_tree(out, true), "other.bpd"), older, newer);
    }
    EXPECT_GT(inside_a_set, 0) << "no kill fell between two moves of a set";
  }
  fs::remove_all(dir);
}

TEST(KilledCommit, MatchLeavesItsSetWholeAfterTheNextRun) {
  if (e2e::cannot_stop_runs()) GTEST_SKIP() << "no tool with fault injection, or a launcher";
  const std::string dir = e2e::make_temp_dir("killed_match");
  const std::string generate = std::string(FTSD_MAKE_EXAMPLE) + " '" + dir + "' > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  fs::copy_file(fs::path(FTSD_TEST_DATA) / "match" / "measured.csv", fs::path(dir) / "measured.csv");
  const std::string result = dir + "/result";
  auto match = [](const char* apodization) {
    return std::vector<std::string>{"match", "co_band.spc", "measured.csv", "-o", "result",
                                    "--plot", "--csv", "--apodization", apodization};
  };
  ASSERT_EQ(e2e::wait_for(start(dir, match("hamming"), 0)), 0);
  const Files older = testsupport::file_tree(result, true);
  ASSERT_EQ(e2e::wait_for(start(dir, match("all"), 0)), 0);
  const Files newer = testsupport::file_tree(result, true);
  ASSERT_EQ(older.size(), 4u);
  for (const auto& [name, bytes] : newer) ASSERT_NE(bytes, older.at(name)) << name;

  constexpr int pause_ms = 40;
  std::mt19937 random(27);
  int inside_the_set = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    replace_folder(result, older);
    const pid_t pid = start(dir, match("all"), pause_ms);
    // Killed at an instant while its set goes in place: after its record
    // appears, within the four moves' pauses.
    int status = 0;
    bool ended = false;
    while (!has_record(result) && !(ended = ::waitpid(pid, &status, WNOHANG) == pid)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int delay = std::uniform_int_distribution<int>(0, 4 * pause_ms)(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (!ended) {
      ::kill(pid, SIGKILL);
      e2e::wait_for(pid);
    }
    if (has_record(result)) ++inside_the_set;
    const e2e::RunResult next = e2e::run_tool(dir, {"line-shape", "-r", "2", "-a", "boxcar", "--csv", "result/ls.csv"}, "");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err, "");
    expect_sets_whole(without(testsupport::file_tree(result, true), "ls.csv"), older, newer, "match");
  }
  EXPECT_GT(inside_the_set, 0) << "no kill fell between two moves of the set";
  fs::remove_all(dir);
}

}  // namespace
