#include "app/files/folder_tidying.h"

#include <algorithm>

#include "platform/platform.h"

namespace app {

std::vector<std::string> FolderTidying::before_writing(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
  if (std::find(tidied_.begin(), tidied_.end(), folder) != tidied_.end()) return {};
  tidied_.push_back(folder);
  return platform::remove_abandoned_temporaries(folder);
}

}  // namespace app
