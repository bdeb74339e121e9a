// The match command: which resolution, apodization and shift make the
// reference look like the measured spectrum; prints the table and the
// verdict, writes the matched reference and the job that makes it again.
#pragma once

#include "cli/fit_command_lines.h"
#include "console/console_io.h"

namespace app {

// Runs the match through `io`; returns the exit status: 0 done, 1 the
// input could not be matched or a file could not be read or written.
int run_match(const cli::MatchArguments& options, console::ConsoleIo& io);

}  // namespace app
