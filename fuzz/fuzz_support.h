// Shared set-up of the fuzz targets. The tool ends a run by throwing
// textio::RunEnd after printing its stop or report, so a target catches it
// and goes on with the next input; everything the tool prints goes to
// /dev/null, and standard input is empty, so that a pause ends at once with
// its end-of-file report instead of waiting (and never starts a command).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fuzz {

// For LLVMFuzzerInitialize: empties standard input, asks libFuzzer to
// discard the target's standard output and error (its own messages and the
// sanitizer reports still reach the terminal) and to write crash inputs to
// the starting directory (explicit -close_fd_mask and -artifact_prefix flags
// win), and makes a private scratch directory, removed again at exit.
void init(int* argc, char*** argv);

// Absolute name of the scratch directory (short enough for a 50-character
// file-name field).
const std::string& scratch();

// Creates or replaces the file `name` in the scratch directory.
void put_file(std::string_view name, const std::uint8_t* data, std::size_t size);

// Moves into the scratch directory and back to the directory libFuzzer was
// started in (whose relative corpus paths it goes on using).
void enter_scratch();
void leave_scratch();

// Resets the state a run starts with: no open console line, clear
// floating-point flags. Returns the lowest free file descriptor, for end_run.
int begin_run();

// Aborts when the run left a file descriptor open, or when the scratch
// directory holds a name outside `allowed` (entries below a listed directory
// are checked with their relative path, "out/a.bpd").
void end_run(int lowest_free_fd, std::initializer_list<std::string_view> allowed);

// Aborts unless a run ended with one of the tool's exit statuses.
void check_status(int status);

// Aborts with a message on standard error (kept by libFuzzer) when a
// property of a completed run does not hold.
void require(bool condition, const char* what);

}  // namespace fuzz
