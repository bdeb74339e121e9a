/*
 * Takes the replaced file out of a published output and queues it for one worker thread to
 * destroy. Without a thread, or when the queue cannot grow, the file is destroyed in the caller as
 * `release` returns.
 */
#include "app/files/file_releaser.h"

#include <new>
#include <system_error>
#include <utility>

namespace app {

FileReleaser::FileReleaser() {
  try {
    thread_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread: release() lets go at once.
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

void FileReleaser::release(platform::OutFile& published) {
  platform::ReplacedFile file = published.take_replaced();
  if (!file.held() || !thread_.joinable()) return;  // let go here, as `file` ends
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(file));
  } catch (const std::bad_alloc&) {
    return;  // not taken: let go here
  }
  handed_.notify_one();
}

void FileReleaser::work() {
  std::vector<platform::ReplacedFile> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return done_ || !queue_.empty(); });
    if (queue_.empty()) return;
    batch.swap(queue_);
    // Destroying the batch unlocked keeps `release` from waiting behind it; the next swap hands
    // the emptied vector back to the queue.
    lock.unlock();
    batch.clear();
    lock.lock();
  }
}

}  // namespace app
