// The console program's run: the parameter file, then every listed spectrum
// in list order, each resolved, read, reported, reduced, written and
// reported. Later files may be read and reduced on worker threads while
// earlier ones are committed; what the run prints and writes is the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/files/result_exports.h"
#include "console/console_io.h"
#include "core/capacity.h"

namespace app {

struct RunOptions {
  std::string directory;           // the job's folder; empty: the current one
  std::vector<std::string> names;  // names for opens with a blank name
  int workers = 1;                 // worker threads (-j); 0: the usable cores
  std::int32_t max_points = core::max_points;  // points a spectrum and its transforms may hold
  ExportChoice exports{};          // the files written beside each NAME.bpd
};

// Runs the whole job through `io` and returns the exit status (0 after the
// plain stop, 1 after a failure stop or a run-time report).
int run_job(const RunOptions& options, console::ConsoleIo& io);

}  // namespace app
