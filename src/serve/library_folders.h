// The library folders `ftsdegrade serve --library DIR` offers the page's
// Identify: each known to the page by a name (its folder's own name, made
// safe and numbered when two are alike), never by its path. A call names
// one of these; nothing else of the machine's folders can be reached.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

struct LibraryFolder {
  std::string name;  // as the page shows and names it
  std::string path;  // absolute
};

// The folders given, in order; nullopt with `error` when one is not a
// folder that can be listed.
std::optional<std::vector<LibraryFolder>> library_folders(const std::vector<std::string>& given,
                                                          std::string& error);

// The folder called `name`, or none.
const LibraryFolder* library_named(std::span<const LibraryFolder> libraries, std::string_view name);

// {"libraries": [{"name": "...", "files": N}, ...]}: each folder with the
// number of files it holds now (hidden ones aside, as identify reads it).
std::string libraries_json(std::span<const LibraryFolder> libraries);

}  // namespace serve
