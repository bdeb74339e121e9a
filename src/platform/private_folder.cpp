// A private folder for a program's working files.
#include <filesystem>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <stdlib.h>
#endif

#include "platform/platform.h"

namespace platform {

std::optional<std::string> make_private_folder(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return std::nullopt;
#ifdef _WIN32
  // The user's own temporary folder is private to the user already.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path p = base / (std::string(prefix) + std::to_string(random()));
    if (std::filesystem::create_directory(p, error)) return p.string();
  }
  return std::nullopt;
#else
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;  // made with mode 0700
  return pattern;
#endif
}

}  // namespace platform
