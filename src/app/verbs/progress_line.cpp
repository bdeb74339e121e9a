#include "app/verbs/progress_line.h"

#include <cmath>

#include "platform/platform.h"

namespace app {

ProgressLine::ProgressLine(console::ConsoleIo& io, int total, bool enabled)
    : io_(io), total_(total), enabled_(enabled && io.error_is_terminal()),
      delay_(std::chrono::milliseconds(platform::progress_delay_ms())), start_(Clock::now()) {}

std::string progress_text(int done, int total, double elapsed_seconds) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " files";
  if (done > 0 && done < total) {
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
  if (text.size() < shown_) line += std::string(shown_ - text.size(), ' ');
  io_.write_err(line);
  shown_ = text.size();
}

void ProgressLine::clear() {
  if (shown_ == 0) return;
  std::string blank(shown_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  io_.write_err(blank);
  shown_ = 0;
}

}  // namespace app
