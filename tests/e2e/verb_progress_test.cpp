// The progress line of `ftsdegrade reduce`: on standard error when that is a
// terminal and the job runs longer than about a second, never otherwise.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"

namespace fs = std::filesystem;

namespace {

// Runs `command` with `args` in `dir` with all three standard streams on a
// new pseudo-terminal; `screen` gets what it shows. Returns the exit status.
int run_on_terminal(std::vector<std::string> command, const std::string& dir,
                    const std::vector<std::string>& args, std::string& screen) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  const std::string slave_name = ::ptsname(master);
  command.insert(command.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(126);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 200) > 0) {
      char buf[512];
      const ssize_t got = ::read(master, buf, sizeof buf);
      if (got > 0) {
        screen.append(buf, static_cast<std::size_t>(got));
        continue;
      }
      int status = 0;  // the terminal closed: the tool has ended
      ::waitpid(pid, &status, 0);
      ::close(master);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ::close(master);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return -1;
}

// A job of several spectra (links to one file).
constexpr int files = 12;

std::vector<std::string> job(const std::string& dir) {
  std::vector<std::string> args{"reduce", "-j", "1", "-r", "0.05", "-o", "out"};
  e2e::Band band;
  band.npts = 20000;
  band.spacing = 0.002;
  e2e::write_file(dir + "/band.spc", e2e::band_file(band));
  for (int i = 0; i < files; ++i) {
    std::string name = "s";
    name += std::to_string(i);
    name += ".spc";
    fs::create_hard_link(dir + "/band.spc", dir + "/" + name);
    args.push_back(name);
  }
  return args;
}

// The test build's tool shows the line from the first file on
// (FTSD_PROGRESS_AFTER_MS=0), so the job's speed does not decide what is
// tested; the release tool's one-second delay is the same code's default.
TEST(ReduceProgress, ShownOnATerminalAndNeverThroughAPipe) {
  const std::string tool = e2e::fault_binary();
  if (tool.empty()) GTEST_SKIP() << "no test build of the tool";
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) {
    GTEST_SKIP() << "the tool runs through " << launcher;
  }
  ASSERT_EQ(::setenv("FTSD_PROGRESS_AFTER_MS", "0", 1), 0);
  const std::string dir = e2e::make_temp_dir("verb-progress");
  const std::vector<std::string> args = job(dir);

  const e2e::RunResult piped = e2e::run_tool_failing("none", dir, args, "");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");

  std::string screen;
  EXPECT_EQ(run_on_terminal({tool}, dir, args, screen), 0) << screen;
  ::unsetenv("FTSD_PROGRESS_AFTER_MS");
  EXPECT_NE(screen.find("\rftsdegrade: "), std::string::npos) << screen.substr(0, 2000);
  EXPECT_NE(screen.find("/12 files, about "), std::string::npos) << screen.substr(0, 2000);
  EXPECT_NE(screen.find(" s left"), std::string::npos) << screen;
  // Every file's line still appears, and the last one is not run into by
  // the progress line.
  EXPECT_NE(screen.find("s11.spc: "), std::string::npos);
  fs::remove_all(dir);
}

// A fit counts no files: match and quantify show how long it has run,
// on a terminal only, and -q keeps them quiet there too.
TEST(FitProgress, ShownOnATerminalUnlessQuietAndNeverThroughAPipe) {
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) {
    GTEST_SKIP() << "the tool runs through " << launcher;
  }
  const std::string dir = e2e::make_temp_dir("fit-progress");
  const std::string data = std::string(FTSD_TEST_DATA) + "/quantify/";
  for (const char* f : {"measured.csv", "gas_a.csv", "gas_b.csv", "gas_c.csv"}) fs::copy_file(data + f, dir + "/" + f);
  struct Case {
    std::vector<std::string> args;
    const char* shown;
  };
  const Case cases[] = {
      {{"quantify", "measured.csv", "gas_a.csv", "gas_b.csv", "gas_c.csv", "--resolution", "0.3:20"}, "\rftsdegrade: quantifying, "},
      {{"match", "gas_b.csv", "measured.csv", "--resolution", "0.3:20"}, "\rftsdegrade: matching, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const e2e::RunResult piped = e2e::run_tool(dir, c.args, "");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    std::vector<std::string> quiet = c.args;
    quiet.push_back("-q");
    std::string screen;
    EXPECT_EQ(run_on_terminal(e2e::tool_command(), dir, quiet, screen), 0) << screen;
    EXPECT_EQ(screen.find("\rftsdegrade: "), std::string::npos) << screen.substr(0, 2000);

    screen.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_on_terminal(e2e::tool_command(), dir, c.args, screen), 0) << screen;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t shown = screen.find(c.shown);
    if (shown == std::string::npos && seconds < 1.5) {
      std::printf("%s took %.2f s: too short to show progress\n", c.args[0].c_str(), seconds);
      continue;
    }
    EXPECT_NE(shown, std::string::npos) << screen.substr(0, 2000);
    // The line is taken off before the table appears.
    EXPECT_LT(shown, screen.find("R^2")) << screen.substr(0, 2000);
  }
  fs::remove_all(dir);
}

}  // namespace
