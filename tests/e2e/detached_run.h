// The tool started as a child process with no console, for tests that stop
// or kill it part-way, and what such a run may leave behind.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "e2e/binary_run.h"

namespace e2e {

// Starts `cmd` in `dir` with standard input, output and error on /dev/null
// and the variables of `env` set; returns the child's process id.
inline pid_t start_detached(const std::string& dir, std::vector<std::string> cmd,
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& s : cmd) argv.push_back(s.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// The child's wait status.
inline int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A temporary file, the commit record of a set a stopped run was putting
// in place, or the folder's lock file of a run killed while it committed:
// what the next run completes or removes.
// Whether a stopped-run test cannot run here: no tool with fault injection,
// or the tool started through a launcher (whose own process a stop would hit).
inline bool cannot_stop_runs() {
  const char* launcher = std::getenv("FTSD_LAUNCHER");
  return fault_binary().empty() || (launcher != nullptr && *launcher != '\0');
}

inline bool is_left_over(const std::string& name) {
  return name.find(".tmp") != std::string::npos || name.find(".commit") != std::string::npos ||
         name.find(".undo") != std::string::npos || name == ".ftsdegrade-lock";
}

}  // namespace e2e
