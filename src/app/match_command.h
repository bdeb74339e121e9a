// The match command: which resolution, apodization and shift make the
// reference look like the measured spectrum; prints the table and the
// verdict, writes the matched reference and the job that makes it again.
#pragma once

#include <string_view>

#include "cli/match_command_line.h"
#include "console/console_io.h"

namespace app {

// Whether an --apodization value asks for every window ("all", any case).
bool is_all(std::string_view apodization);

// Runs the match through `io`; returns the exit status: 0 done, 1 the
// input could not be matched or a file could not be read or written.
int run_match(const cli::MatchOptions& options, console::ConsoleIo& io);

}  // namespace app
