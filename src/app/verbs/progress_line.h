// The progress lines of long jobs on a terminal: files done out of the
// total and the time left, on standard error, shown once the job has run
// about a second and never when standard error is not a terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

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

// The progress line of one long step that counts no files (a fit): "what,
// N s" on standard error, updated every second from about a second on, on
// a thread of its own while the step runs; never when standard error is not
// a terminal. Nothing else may write to the console until stop().
class ElapsedLine {
 public:
  // `enabled` false: the line never appears.
  ElapsedLine(console::ConsoleIo& io, std::string what, bool enabled);
  ~ElapsedLine() { stop(); }
  ElapsedLine(const ElapsedLine&) = delete;
  ElapsedLine& operator=(const ElapsedLine&) = delete;

  // Ends the updates and takes the line off the screen.
  void stop();

 private:
  void run();

  console::ConsoleIo& io_;
  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// "3/10 files, about 12 s left" (no time before the first file is done).
std::string progress_text(int done, int total, double elapsed_seconds);

}  // namespace app
