// Lets go of the files that a run's outputs replaced, on a thread of its
// own: freeing their storage can wait for the disk, and that wait then
// passes beside the reductions instead of in the commits.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace app {

class FileReleaser {
 public:
  FileReleaser();
  // Lets go of every file handed over, then ends the thread.
  ~FileReleaser();
  FileReleaser(const FileReleaser&) = delete;
  FileReleaser& operator=(const FileReleaser&) = delete;

  void release(platform::ReplacedFile file);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable handed_;
  std::vector<platform::ReplacedFile> queue_;
  bool done_ = false;
  bool inline_ = false;  // no thread could be started: let go at once
  std::thread thread_;
};

}  // namespace app
