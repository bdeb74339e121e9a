// Runs stopped part-way: by SIGINT or SIGTERM, which the tool answers by
// removing its temporary files and ending by that signal, and by SIGKILL,
// after which every output is still one run's whole file and the next run
// removes what the killed one left.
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

constexpr int file_count = 100;
const std::vector<std::string> export_args = {"-j", "4", "--csv", "--jcamp", "--plot"};

std::string name(int i) {
  std::string n = std::to_string(i);
  n.insert(0, 1, 's');
  return n.append(".spc");
}

std::vector<std::string> names() {
  std::vector<std::string> n;
  for (int i = 0; i < file_count; ++i) n.push_back(name(i));
  return n;
}

// A job folder of small spectra, each of its own absorbance.
std::string make_job() {
  const std::string dir = e2e::make_temp_dir("interrupted");
  fs::create_directory(dir + "/out");
  for (int i = 0; i < file_count; ++i) {
    e2e::Band band;
    band.npts = 800;
    band.peak = 0.1 + 0.004 * i;
    e2e::write_file(dir + "/" + name(i), e2e::band_file(band));
  }
  return dir;
}

void set_resolution(const std::string& dir, double res) {
  e2e::write_file(dir + "/varnetto.dat", e2e::parameters(names(), res));
}

// Starts the tool in `dir` with no console input or output.
pid_t start(const std::string& dir) {
  std::vector<std::string> cmd = e2e::tool_command();
  cmd.insert(cmd.end(), export_args.begin(), export_args.end());
  return e2e::start_detached(dir, std::move(cmd));
}

Files outputs(const std::string& dir) { return testsupport::file_tree(dir + "/out", true); }

void replace_outputs(const std::string& dir, const Files& files) {
  fs::remove_all(dir + "/out");
  fs::create_directory(dir + "/out");
  for (const auto& [name, bytes] : files) e2e::write_file(dir + "/out/" + name, bytes);
}

// Every output that is not a temporary is the older or the newer run's file
// of that name, whole.
void expect_each_whole(const Files& files, const Files& older, const Files& newer) {
  for (const auto& [name, bytes] : files) {
    if (e2e::is_left_over(name)) continue;
    const auto o = older.find(name);
    const auto n = newer.find(name);
    EXPECT_TRUE((o != older.end() && o->second == bytes) || (n != newer.end() && n->second == bytes))
        << name << " is neither run's whole file";
  }
}

struct Versions {
  Files older, newer;
  Clock::duration run_time;
};

// Two full runs with different resolutions: the older and newer files.
Versions versions(const std::string& dir) {
  Versions v;
  set_resolution(dir, 1.0);
  EXPECT_EQ(e2e::wait_for(start(dir)), 0);
  v.older = outputs(dir);
  set_resolution(dir, 2.0);
  const Clock::time_point t0 = Clock::now();
  EXPECT_EQ(e2e::wait_for(start(dir)), 0);
  v.run_time = Clock::now() - t0;
  v.newer = outputs(dir);
  EXPECT_EQ(v.older.size(), 4u * file_count);
  EXPECT_EQ(v.newer.size(), v.older.size());
  for (const auto& [name, bytes] : v.newer) EXPECT_NE(bytes, v.older.at(name)) << name;
  return v;
}

// A tool started through a launcher (an emulator) gets its signals through it.
bool through_launcher() {
  const char* launcher = std::getenv("FTSD_LAUNCHER");
  return launcher && *launcher;
}

TEST(InterruptedRun, InterruptOrTerminationLeavesNoTemporaryAndEndsByItsSignal) {
  if (through_launcher()) GTEST_SKIP() << "the tool runs through a launcher";
  const std::string dir = make_job();
  const Versions v = versions(dir);
  std::mt19937 random(18);
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
    int stopped = 0;
    for (int round = 0; round < 5; ++round) {
      replace_outputs(dir, v.older);
      const auto delay = std::uniform_int_distribution<Clock::rep>(0, v.run_time.count() / 2)(random);
      const pid_t pid = start(dir);
      std::this_thread::sleep_for(Clock::duration(delay));
      ::kill(pid, sig);
      const int status = e2e::wait_for(pid);
      const Files files = outputs(dir);
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), sig);
        ++stopped;
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      for (const auto& [name, bytes] : files) EXPECT_FALSE(e2e::is_left_over(name)) << name;
      EXPECT_EQ(files.size(), v.older.size());
      expect_each_whole(files, v.older, v.newer);
    }
    EXPECT_GT(stopped, 0) << "no run was stopped part-way";
  }
  fs::remove_all(dir);
}

TEST(InterruptedRun, EveryFileIsWholeAfterEachKillAndTheNextRunRemovesTheTemporaries) {
  if (through_launcher()) GTEST_SKIP() << "the tool runs through a launcher";
  const std::string dir = make_job();
  const Versions v = versions(dir);
  replace_outputs(dir, v.older);
  std::mt19937 random(20);
  int killed = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const auto delay = std::uniform_int_distribution<Clock::rep>(0, v.run_time.count())(random);
    const pid_t pid = start(dir);
    std::this_thread::sleep_for(Clock::duration(delay));
    ::kill(pid, SIGKILL);
    if (WIFSIGNALED(e2e::wait_for(pid))) ++killed;
    const Files files = outputs(dir);
    expect_each_whole(files, v.older, v.newer);
    // Every spectrum's files are still there, older or newer.
    for (const auto& [name, bytes] : v.older) EXPECT_TRUE(files.count(name)) << name;
  }
  EXPECT_GT(killed, 10);
  EXPECT_EQ(e2e::wait_for(start(dir)), 0);
  EXPECT_EQ(outputs(dir), v.newer);
  fs::remove_all(dir);
}

}  // namespace
