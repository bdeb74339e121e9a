// A private folder for a program's working files, named after the process
// that made it, so that the folders of processes that were killed can be
// told apart and removed.
#include <filesystem>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {

namespace {

// The process id in "<prefix><pid>-<anything>", else 0.
unsigned long folder_owner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  const std::string_view pid = name.substr(0, dash);
  return internal::all_digits(pid) ? internal::digits_value(pid) : 0;
}

// A folder of this user's (not a link to one).
bool own_folder(const std::filesystem::path& path) {
#ifdef _WIN32
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
#else
  struct stat s {};
  return ::lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid();
#endif
}

}  // namespace

std::optional<std::string> make_private_folder(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return std::nullopt;
  const std::string start = std::string(prefix) + std::to_string(internal::process_id()) + "-";
#ifdef _WIN32
  // The user's own temporary folder is private to the user already.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path p = base / (start + std::to_string(random()));
    if (std::filesystem::create_directory(p, error)) return p.string();
  }
  return std::nullopt;
#else
  std::string pattern = (base / (start + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;  // made with mode 0700
  return pattern;
#endif
}

int remove_abandoned_private_folders(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return 0;
  std::filesystem::directory_iterator entries(base, error);
  if (error) return 0;
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : entries) {
    const unsigned long owner = folder_owner(entry.path().filename().string(), prefix);
    if (owner == 0 || owner == internal::process_id() || internal::process_running(owner)) continue;
    if (!own_folder(entry.path())) continue;
    std::error_code gone;
    std::filesystem::remove_all(entry.path(), gone);
    if (!gone) ++removed;
  }
  return removed;
}

}  // namespace platform
