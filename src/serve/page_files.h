// The page's files, compiled into the tool (cmake/embed_files.cmake): the
// page needs no installed files and loads nothing from elsewhere.
#pragma once

#include <span>
#include <string_view>

namespace serve {

struct PageFile {
  std::string_view path;          // its address: "/", "/page.js"
  std::string_view content_type;  // "text/html; charset=utf-8"
  std::string_view bytes;
};

std::span<const PageFile> page_files();

}  // namespace serve
