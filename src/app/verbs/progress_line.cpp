/*
 * Draws temporary status lines on the error stream, each starting with a carriage return so it
 * overwrites the last. ProgressLine draws when its caller reports a count; ElapsedLine draws from
 * its own thread until stop(). Both wait out the platform's delay first, so short runs show
 * nothing.
 */
#include "app/verbs/progress_line.h"

#include <cmath>
#include <utility>

#include "platform/platform.h"

namespace app {

ProgressLine::ProgressLine(console::ConsoleIo& io, int total, bool enabled)
    : io_(io), total_(total), enabled_(enabled && io.error_is_terminal()),
      delay_(std::chrono::milliseconds(platform::progress_delay_ms())), start_(Clock::now()) {}

std::string progress_text(int done, int total, double elapsed_seconds) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " files";
  if (done > 0 && done < total) {
    // Mean time per finished file times the files left: 4 of 10 after 6 s gives 6 / 4 * 6 = 9 s.
    // The condition above avoids dividing by zero.
    const double left = elapsed_seconds / done * (total - done);
    text += ", about " + std::to_string(static_cast<long long>(std::ceil(left))) + " s left";
  }
  return text;
}

void ProgressLine::update(int done) {
  if (!enabled_) return;
  const auto elapsed = Clock::now() - start_;
  if (elapsed < delay_ || done >= total_) return;
  const std::string text =
      "ftsdegrade: " + progress_text(done, total_, std::chrono::duration<double>(elapsed).count());
  std::string line = "\r" + text;
  // Spaces cover the tail of a longer previous text.
  if (text.size() < shown_) line += std::string(shown_ - text.size(), ' ');
  io_.write_err(line);
  shown_ = text.size();
}

void ProgressLine::clear() {
  if (shown_ == 0) return;
  // Two extra places hold the carriage returns around the spaces, the last one leaving the cursor
  // at the line start.
  std::string blank(shown_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  io_.write_err(blank);
  shown_ = 0;
}

ElapsedLine::ElapsedLine(console::ConsoleIo& io, std::string what, bool enabled)
    : io_(io), what_(std::move(what)) {
  // Started in the body, when every member run() uses is already constructed.
  if (enabled && io.error_is_terminal()) thread_ = std::thread([this] { run(); });
}

void ElapsedLine::run() {
  const auto start = std::chrono::steady_clock::now();
  const auto first = start + std::chrono::milliseconds(platform::progress_delay_ms());
  std::size_t shown = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (int k = 0;; ++k) {
    // Deadlines count from `first`, so drawing time does not add up to drift. The wait releases
    // the mutex, letting stop() set the flag.
    if (wake_.wait_until(lock, first + k * std::chrono::seconds(1), [this] { return stopping_; })) break;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    const std::string text = "ftsdegrade: " + what_ + ", " + std::to_string(seconds.count()) + " s";
    std::string line = "\r" + text;
    if (text.size() < shown) line += std::string(shown - text.size(), ' ');
    io_.write_err(line);
    shown = text.size();
  }
  if (shown > 0) {
    std::string blank(shown + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    io_.write_err(blank);
  }
}

void ElapsedLine::stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

}  // namespace app
