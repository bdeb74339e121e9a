// The first commit into a folder completes the sets that ended runs left
// half in place there and removes their temporary files: every way of
// running the tool does this once per folder it writes into.
#pragma once

#include <string>
#include <vector>

namespace app {

class FolderTidying {
 public:
  // Before a commit that writes `path`: tidies its folder, once. Returns
  // what could not be settled or removed there.
  std::vector<std::string> before_writing(const std::string& path);
  // How many folders have been tidied so far.
  std::size_t folders() const { return tidied_.size(); }

 private:
  std::vector<std::string> tidied_;  // folders already tidied
};

}  // namespace app
