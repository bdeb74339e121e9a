// Two runs writing into one folder at once, the first with each move into
// place slowed by the test build's pause (FTSD_PAUSE_RENAMES), the second
// started at a random instant of the first: in every trial each set in the
// folder is wholly one run's, both runs succeed, and the second says when
// it waits for the first.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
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

struct Runs {
  std::string first_dir, second_dir;  // where each run starts
  std::vector<std::string> first, second;  // their arguments
  std::string folder;  // the folder both write into
  bool one_set = false;  // the folder's files are one set (else one per name before the first dot)
};

std::string set_of(const std::string& name, bool one_set) { return one_set ? "" : name.substr(0, name.find('.')); }

// The files of `set` in `files`.
Files members(const Files& files, const std::string& set, bool one_set) {
  Files m;
  for (const auto& [name, bytes] : files) {
    if (set_of(name, one_set) == set) m[name] = bytes;
  }
  return m;
}

// The folder made anew, empty (the parameter-file run needs it to exist).
void empty_folder(const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

int finish(pid_t pid) {
  const int status = e2e::wait_for(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void expect_every_set_whole(const Runs& r, int trials) {
  constexpr int pause_ms = 20;
  auto start_first = [&](int pause) {
    std::vector<std::string> cmd{e2e::fault_binary()};
    cmd.insert(cmd.end(), r.first.begin(), r.first.end());
    return e2e::start_detached(r.first_dir, cmd, {{"FTSD_PAUSE_RENAMES", std::to_string(pause)}});
  };
  // Each run's files alone, and how long the slowed run takes.
  empty_folder(r.folder);
  const Clock::time_point t0 = Clock::now();
  ASSERT_EQ(finish(start_first(pause_ms)), 0);
  const Clock::duration run_time = Clock::now() - t0;
  const Files first = testsupport::file_tree(r.folder, true);
  empty_folder(r.folder);
  const e2e::RunResult alone = e2e::run_tool(r.second_dir, r.second, "");
  ASSERT_EQ(alone.status, 0) << alone.err;
  const Files second = testsupport::file_tree(r.folder, true);
  ASSERT_GT(first.size(), 1u);
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) ASSERT_NE(bytes, second.at(name)) << name;

  std::mt19937 random(36);
  int waited = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE(trial);
    empty_folder(r.folder);
    const pid_t pid = start_first(pause_ms);
    std::this_thread::sleep_for(
        Clock::duration(std::uniform_int_distribution<Clock::rep>(0, run_time.count() * 3 / 4)(random)));
    const e2e::RunResult next = e2e::run_tool(r.second_dir, r.second, "");
    EXPECT_EQ(finish(pid), 0);
    EXPECT_EQ(next.status, 0) << next.err;
    if (!next.err.empty()) {
      EXPECT_EQ(next.err.rfind("ftsdegrade: waiting for another run writing into ", 0), 0u) << next.err;
      EXPECT_EQ(next.err.find('\n'), next.err.size() - 1) << next.err;
      ++waited;
    }
    const Files now = testsupport::file_tree(r.folder, true);
    EXPECT_EQ(now.size(), first.size());
    for (const auto& [name, bytes] : now) {
      const std::string set = set_of(name, r.one_set);
      const Files m = members(now, set, r.one_set);
      EXPECT_TRUE(m == members(first, set, r.one_set) || m == members(second, set, r.one_set))
          << "set '" << set << "' is mixed";
    }
  }
  EXPECT_GT(waited, 0) << "the second run never met the first";
}

TEST(SharedFolder, TwoReduceRunsKeepEverySetWhole) {
  if (e2e::cannot_stop_runs()) GTEST_SKIP() << "no tool with fault injection, or a launcher";
  const std::string dir = e2e::make_temp_dir("shared_reduce");
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) {
    e2e::Band band;
    band.npts = 800;
    band.peak = 0.2 + 0.05 * i;
    inputs.push_back(std::string("s").append(std::to_string(i)).append(".spc"));
    e2e::write_file(dir + "/" + inputs.back(), e2e::band_file(band));
  }
  auto reduce = [&](const char* res) {
    std::vector<std::string> a{"reduce"};
    a.insert(a.end(), inputs.begin(), inputs.end());
    a.insert(a.end(), {"-r", res, "-o", "out", "--csv", "--plot", "-q"});
    return a;
  };
  expect_every_set_whole({dir, dir, reduce("1"), reduce("2"), dir + "/out", false}, 20);
  fs::remove_all(dir);
}

TEST(SharedFolder, TwoMatchRunsKeepTheSetWhole) {
  if (e2e::cannot_stop_runs()) GTEST_SKIP() << "no tool with fault injection, or a launcher";
  const std::string dir = e2e::make_temp_dir("shared_match");
  const std::string generate = std::string(FTSD_MAKE_EXAMPLE) + " '" + dir + "' > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  fs::copy_file(fs::path(FTSD_TEST_DATA) / "match" / "measured.csv", fs::path(dir) / "measured.csv");
  auto match = [](const char* apodization) {
    return std::vector<std::string>{"match", "co_band.spc", "measured.csv", "-o", "result",
                                    "--plot", "--csv", "--apodization", apodization};
  };
  Runs r{dir, dir, match("hamming"), match("boxcar"), dir + "/result", true};
  r.second.push_back("--json");  // its report on standard output, apart from the notice
  expect_every_set_whole(r, 20);
  fs::remove_all(dir);
}

TEST(SharedFolder, TwoQuantifyRunsKeepTheSetWhole) {
  if (e2e::cannot_stop_runs()) GTEST_SKIP() << "no tool with fault injection, or a launcher";
  const std::string dir = e2e::make_temp_dir("shared_quantify");
  for (const char* name : {"measured.csv", "gas_a.csv", "gas_b.csv"})
    fs::copy_file(fs::path(FTSD_TEST_DATA) / "quantify" / name, fs::path(dir) / name);
  auto quantify = [](const char* apodization) {
    return std::vector<std::string>{"quantify", "measured.csv", "gas_a.csv", "gas_b.csv", "-a", apodization,
                                    "--plot", "--csv", "-o", "out", "--json"};
  };
  expect_every_set_whole({dir, dir, quantify("nb-medium"), quantify("boxcar"), dir + "/out", true}, 20);
  fs::remove_all(dir);
}

TEST(SharedFolder, TwoParameterFileRunsKeepEverySetWhole) {
  if (e2e::cannot_stop_runs()) GTEST_SKIP() << "no tool with fault injection, or a launcher";
  const std::string dir = e2e::make_temp_dir("shared_batch");
  const std::string out = dir + "/out";
  // Two jobs in folders of their own, of one set of names, writing into one
  // output folder at resolutions 1 and 2 cm-1.
  for (const char* job : {"one", "two"}) {
    fs::create_directory(dir + "/" + job);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
      e2e::Band band;
      band.peak = 0.2 + 0.05 * i;
      names.push_back(std::string("s").append(std::to_string(i)).append(".spc"));
      e2e::write_file(dir + "/" + job + "/" + names.back(), e2e::band_file(band));
    }
    std::string p = e2e::parameters(names, job[0] == 'o' ? 1.0 : 2.0);
    p.replace(p.find("out\n"), 3, "../out");
    e2e::write_file(dir + "/" + job + "/varnetto.dat", p);
  }
  const std::vector<std::string> args{"--csv", "-j", "1"};
  expect_every_set_whole({dir + "/one", dir + "/two", args, args, out, false}, 20);
  fs::remove_all(dir);
}

}  // namespace
