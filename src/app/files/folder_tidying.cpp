/*
 * Locks the folder of each commit and tidies it at the first one. `before_writing` cuts the folder
 * from the path, takes the lock, then consults `tidied_`; folders are compared as spelled, so two
 * spellings count as two.
 */
#include "app/files/folder_tidying.h"

#include <algorithm>
#include <utility>

namespace app {

namespace {

bool listed(const std::vector<std::string>& list, const std::string& folder) {
  return std::find(list.begin(), list.end(), folder) != list.end();
}

}  // namespace

FolderTidying::FolderTidying(std::function<void(const std::string& folder)> waiting)
    : waiting_(std::move(waiting)) {}

std::string left_reason(const platform::LeftFile& file) {
  return file.not_a_record ? "not a commit record of this tool: left alone" : "abandoned temporary file not removed";
}

std::vector<platform::LeftFile> FolderTidying::before_writing(const std::string& path, platform::FolderLock& lock) {
  const std::size_t cut = path.find_last_of("/\\");
  // `out/a.spc` gives `out`; a bare `a.spc` gives an empty string, announced as `.` when waiting.
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
  struct Notice {
    FolderTidying& self;
    const std::string& folder;
  } notice{*this, folder};
  lock.lock(folder, [](void* context) {
    Notice& n = *static_cast<Notice*>(context);
    if (listed(n.self.told_, n.folder)) return;
    n.self.told_.push_back(n.folder);
    if (n.self.waiting_) n.self.waiting_(n.folder.empty() ? std::string(".") : n.folder);
  }, &notice);
  if (listed(tidied_, folder)) return {};
  // Noted before the removal, so files left behind are reported once and not tried again.
  tidied_.push_back(folder);
  return platform::remove_abandoned_temporaries(folder);
}

}  // namespace app
