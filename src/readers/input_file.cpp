#include "readers/input_file.h"

#include <cctype>

namespace readers {

namespace {

bool ends_with_folded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

Format format_of_name(std::string_view name) {
  for (std::string_view suffix : {".jdx", ".dx", ".jcamp"}) {
    if (ends_with_folded(name, suffix)) return Format::jcamp;
  }
  for (std::string_view suffix : {".csv", ".tsv", ".txt"}) {
    if (ends_with_folded(name, suffix)) return Format::text;
  }
  return Format::spc;
}

}  // namespace readers
