// The progress line of a long job on a terminal: files done out of the
// total and the time left, on standard error, shown once the job has run
// about a second and never when standard error is not a terminal.
#pragma once

#include <chrono>
#include <string>

#include "console/console_io.h"

namespace app {

class ProgressLine {
 public:
  // `enabled` false: the line never appears.
  ProgressLine(console::ConsoleIo& io, int total, bool enabled);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` files are finished.
  void update(int done);
  // Takes the line off the screen (before other output, and at the end).
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  console::ConsoleIo& io_;
  int total_;
  bool enabled_;
  Clock::duration delay_;  // before the line first shows
  Clock::time_point start_;
  std::size_t shown_ = 0;  // characters of the line on the screen
};

// "3/10 files, about 12 s left" (no time before the first file is done).
std::string progress_text(int done, int total, double elapsed_seconds);

}  // namespace app
