/*
 * Hands replaced files from the caller to one worker thread, which destroys them with `mutex_`
 * released; that mutex guards `queue_` and `done_`.
 */
#include "app/file_releaser.h"

#include <system_error>
#include <utility>

namespace app {

FileReleaser::FileReleaser() {
  try {
    thread_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    inline_ = true;
  }
}

FileReleaser::~FileReleaser() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  handed_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void FileReleaser::release(platform::ReplacedFile file) {
  if (!file.held()) return;
  if (inline_) return;  // let go here, as `file` ends
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(file));
  }
  handed_.notify_one();
}

void FileReleaser::work() {
  std::vector<platform::ReplacedFile> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return done_ || !queue_.empty(); });
    // With the wait over, an empty queue means `done_` is set; files queued before the destructor
    // ran are still let go first.
    if (queue_.empty()) return;
    batch.swap(queue_);
    lock.unlock();
    batch.clear();
    lock.lock();
  }
}

}  // namespace app
