/*
 * Turns the folders given at the start into pairs of a unique name and a resolved path, finds them
 * again by name, and lists them as JSON. library_folders() checks each new name with
 * library_named() against those already taken. The file counts are not stored: libraries_json()
 * reads the folders afresh on each call and leaves their paths out.
 */
#include "serve/library_folders.h"

#include <filesystem>
#include <system_error>

#include "app/verbs/json_text.h"
#include "platform/platform.h"
#include "serve/api_call.h"

namespace serve {

namespace {

namespace fs = std::filesystem;

// The files a folder holds, hidden ones aside; 0 when it cannot be listed.
std::size_t files_in(const std::string& path) {
  std::error_code ec;
  std::size_t count = 0;
  for (fs::directory_iterator it(platform::native_path(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Kept apart from `ec`, so an entry whose type cannot be told is skipped without ending the
    // loop.
    std::error_code type_error;
    if (!name.starts_with('.') && it->is_regular_file(type_error)) ++count;
  }
  return count;
}

}  // namespace

std::optional<std::vector<LibraryFolder>> library_folders(const std::vector<std::string>& given,
                                                          std::string& error) {
  std::vector<LibraryFolder> folders;
  for (const std::string& dir : given) {
    std::error_code ec;
    // Links are resolved here, so the name shown is that of the folder a link leads to.
    const fs::path path = fs::canonical(platform::native_path(dir), ec);
    if (ec || !fs::is_directory(path, ec)) {
      error = "option '--library' wants a folder, not '" + dir + "'";
      return std::nullopt;
    }
    const std::string shown = shown_name(path.filename().string(), "library");
    std::string name = shown;
    // Tries numbers until one is free: three folders called "oils" become "oils", "oils-2" and
    // "oils-3".
    for (int k = 2; library_named(folders, name) != nullptr; ++k) name = shown + "-" + std::to_string(k);
    folders.push_back({name, path.string()});
  }
  return folders;
}

// The pointer leads into the caller's own storage and is good only while that stays unchanged.
const LibraryFolder* library_named(std::span<const LibraryFolder> libraries, std::string_view name) {
  for (const LibraryFolder& l : libraries)
    if (l.name == name) return &l;
  return nullptr;
}

std::string libraries_json(std::span<const LibraryFolder> libraries) {
  std::string out = "{\"libraries\": [";
  for (std::size_t k = 0; k < libraries.size(); ++k) {
    if (k > 0) out += ", ";
    out += "{\"name\": " + app::json_string(libraries[k].name) +
           ", \"files\": " + std::to_string(files_in(libraries[k].path)) + "}";
  }
  return out + "]}";
}

}  // namespace serve
