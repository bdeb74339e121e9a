# Writes a C++ source that holds files as byte arrays, with the table
# serve::page_files() over them. Run as a script:
#   cmake -DOUTPUT=page_files.cpp -DFILES="url=type=path|..." -P embed_files.cmake
# Each entry is the file's address on the page, its content type (text is
# served as UTF-8) and its path.
set(table "")
set(arrays "")
set(index 0)
string(REPLACE "|" ";" FILES "${FILES}")
foreach(entry IN LISTS FILES)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 url)
  list(GET parts 1 type)
  list(GET parts 2 path)
  if(type MATCHES "^text/")
    string(APPEND type "; charset=utf-8")
  endif()
  file(READ "${path}" hex HEX)
  file(SIZE "${path}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char file${index}[] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${url}\", \"${type}\", {reinterpret_cast<const char*>(file${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by cmake/embed_files.cmake from the page's files: do not edit.
#include \"serve/page_files.h\"

namespace serve {

namespace {

${arrays}
const PageFile table[] = {
${table}};

}  // namespace

std::span<const PageFile> page_files() { return table; }

}  // namespace serve
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
