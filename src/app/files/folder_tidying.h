// Every commit into a folder holds the folder's lock, so that runs writing
// into one folder put their sets in place one at a time; the first commit
// into a folder also completes the sets that ended runs left half in place
// there and removes their temporary files. Every way of running the tool
// commits through this.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace app {

// Why tidying left `file`: "abandoned temporary file not removed", or for a
// file named like a commit record that fails its check, "not a commit
// record of this tool: left alone".
std::string left_reason(const platform::LeftFile& file);

class FolderTidying {
 public:
  // `waiting(folder)` says, once per folder, that the run waits for another
  // that holds the folder's lock.
  explicit FolderTidying(std::function<void(const std::string& folder)> waiting = {});
  // Before a commit that writes `path`: takes the lock of its folder into
  // `lock` (to hold until the commit is done), then tidies the folder, once.
  // Returns what could not be settled or removed there.
  std::vector<platform::LeftFile> before_writing(const std::string& path, platform::FolderLock& lock);
  // How many folders have been tidied so far.
  std::size_t folders() const { return tidied_.size(); }

 private:
  std::function<void(const std::string&)> waiting_;
  std::vector<std::string> tidied_;  // folders already tidied
  std::vector<std::string> told_;    // folders waited for, and said so
};

}  // namespace app
