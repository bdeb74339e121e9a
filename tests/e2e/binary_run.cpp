/*
 * Starts the tool under test as a child process and gathers its exit status, output, error text
 * and peak memory. The run_tool variants only choose the command, the fault and the limits, then
 * meet in run_command. That saves standard input to a file, forks, sets up the child, drains both
 * pipes until they end, and reaps the child last. The file helpers at the end serve run_command
 * and the tests alike.
 */
#include "binary_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace e2e {

std::vector<std::string> tool_command() {
  std::vector<std::string> cmd;
  // Split at whitespace without regard to quotes: "emu -L lib" becomes three words in front of the
  // tool. An empty variable counts as unset.
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) {
    std::istringstream words(launcher);
    for (std::string w; words >> w;) cmd.push_back(w);
  }
  const char* bin = std::getenv("FTSD_BINARY");
  cmd.push_back(bin && *bin ? bin : FTSD_BINARY);
  return cmd;
}

std::string fault_binary() {
  const char* faults = std::getenv("FTSD_FAULT_BINARY");
  if (faults != nullptr && *faults != '\0') return faults;
  const char* bin = std::getenv("FTSD_BINARY");
  // With another tool named by FTSD_BINARY, the build's own fault binary would test the wrong
  // program, so the answer is empty.
  return bin != nullptr && *bin != '\0' ? std::string() : std::string(FTSD_FAULT_BINARY);
}

namespace {

RunResult run_command(std::vector<std::string> cmd, const std::string& fault, const std::string& workdir,
                      const std::vector<std::string>& args, const std::string& stdin_bytes,
                      int limit_seconds = 0, unsigned long long memory_limit = 0) {
  cmd.insert(cmd.end(), args.begin(), args.end());
  // Beside the working directory, never shared with another run.
  std::string in_path = workdir + ".stdin.bytes";
  // Input comes from a file, not a pipe, so the parent need not feed the child while draining its
  // output, and the input ends by itself after the last byte.
  write_file(in_path, stdin_bytes);
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Opened before chdir, so a relative workdir still leads to the file.
    int in = open(in_path.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(workdir.c_str()) != 0) _exit(126);
    if (!fault.empty()) setenv("FTSD_FAIL_WRITES", fault.c_str(), 1);
    // Set between fork and exec, the limit binds the child and the program it becomes, not the
    // test process. A failed setup shows as exit status 125, 126 or 127.
    if (memory_limit > 0) {
      const rlimit limit{memory_limit, memory_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    std::vector<char*> argv;
    for (std::string& s : cmd) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held these write ends open, the reads below would never see end of file and
  // the loop would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  char buf[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  while (open_count > 0) {
    // -1 waits without a time limit. It also applies after the kill, when the loop only collects
    // what is left in the pipes.
    int wait_ms = -1;
    if (limit_seconds > 0 && !r.timed_out) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      wait_ms = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0) break;
    if (ready == 0) {
      kill(pid, SIGKILL);
      r.timed_out = true;
      continue;
    }
    for (int k = 0; k < 2; ++k) {
      // A hang-up is read as well, because the read that returns 0 is what closes the pipe and
      // lowers open_count. poll skips entries whose fd is negative.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open_count;
      } else {
        (k == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  rusage usage{};
  // Unlike getrusage over children, wait4 reports this one child's usage, so an earlier, larger
  // run cannot raise the peak. A child killed at the time limit did not exit, so its status is -1.
  wait4(pid, &status, 0, &usage);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peak_kib = usage.ru_maxrss;
  return r;
}

}  // namespace

RunResult run_tool(const std::string& workdir, const std::vector<std::string>& args,
                   const std::string& stdin_bytes) {
  return run_command(tool_command(), "", workdir, args, stdin_bytes);
}

RunResult run_tool_within(int limit_seconds, const std::string& workdir, const std::vector<std::string>& args,
                          const std::string& stdin_bytes) {
  return run_command(tool_command(), "", workdir, args, stdin_bytes, limit_seconds);
}

RunResult run_tool_in_memory(unsigned long long bytes, const std::string& workdir,
                             const std::vector<std::string>& args, const std::string& stdin_bytes) {
  return run_command(tool_command(), "", workdir, args, stdin_bytes, 0, bytes);
}

RunResult run_tool_failing(const std::string& fault, const std::string& workdir,
                           const std::vector<std::string>& args, const std::string& stdin_bytes) {
  std::vector<std::string> cmd = tool_command();
  // The program is the last word of the command, so a launcher in front of it stays.
  cmd.back() = fault_binary();
  return run_command(cmd, fault, workdir, args, stdin_bytes);
}

std::string make_temp_dir(const std::string& tag) {
  std::random_device rd;
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            ("ftsd-" + tag + "-" + std::to_string(rd()) + std::to_string(getpid()));
  // A run in "work" puts its input file, work.stdin.bytes, in the parent, so removing the returned
  // folder removes that too.
  std::filesystem::create_directories(p / "work");
  return p.string();
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A missing file and an empty one both give an empty string.
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

}  // namespace e2e
