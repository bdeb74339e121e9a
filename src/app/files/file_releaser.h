// Lets go of the files that a run's outputs replaced, on a thread of its
// own: freeing their storage can wait for the file system's journal, and
// that wait then passes beside the workers' reductions and the commits
// instead of inside them.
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

  // Takes the file `published` replaced, if it holds one. Where no thread
  // could be started, the file is let go of here and now.
  void release(platform::OutFile& published);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable handed_;
  std::vector<platform::ReplacedFile> queue_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace app
