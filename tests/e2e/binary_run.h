// Runs the built tool as a separate process in a working directory, with
// given arguments and standard input, and collects its outputs.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when the process did not exit normally
  bool timed_out = false;  // ended by the caller's time limit
  long peak_kib = 0;       // the process's largest resident size, KiB
};

// The tool under test: FTSD_BINARY from the environment, else the build's
// own binary. FTSD_LAUNCHER (e.g. an emulator) is put in front when set.
std::vector<std::string> tool_command();

RunResult run_tool(const std::string& workdir, const std::vector<std::string>& args,
                   const std::string& stdin_bytes);

// As run_tool, but the tool is killed once `limit_seconds` have passed
// (timed_out tells): a guard against a run that never ends.
RunResult run_tool_within(int limit_seconds, const std::string& workdir, const std::vector<std::string>& args,
                          const std::string& stdin_bytes);

// As run_tool, with the process's address space limited to `bytes`
// (RLIMIT_AS): a run that would take more fails instead of taking the
// machine's memory.
RunResult run_tool_in_memory(unsigned long long bytes, const std::string& workdir,
                             const std::vector<std::string>& args, const std::string& stdin_bytes);

// The tool built with write-fault injection (src/platform/write_faults.cpp):
// FTSD_FAULT_BINARY from the environment, else the build's own unless
// another tool is under test (FTSD_BINARY); empty when there is none.
std::string fault_binary();
// As run_tool, through that tool with FTSD_FAIL_WRITES set to `fault`.
RunResult run_tool_failing(const std::string& fault, const std::string& workdir,
                           const std::vector<std::string>& args, const std::string& stdin_bytes);

// A fresh, empty temporary directory.
std::string make_temp_dir(const std::string& tag);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace e2e
