#include "textio/file_open.h"

#include <vector>

#include "textio/console.h"
#include "textio/stops.h"
#include "textio/text_field.h"

namespace textio {

namespace {

std::vector<std::string> arguments;
std::size_t next_argument = 0;

// The name an open uses: the given name without surrounding blanks; a blank
// name takes the next unused command-line argument, else is asked for.
std::string resolve_name(std::string_view name, int unit) {
  std::string result(trim_blanks(name));
  if (!result.empty()) return result;
  if (next_argument < arguments.size()) {
    result = std::string(trim_blanks(arguments[next_argument++]));
    if (!result.empty()) return result;
  }
  close_open_line();
  while (result.empty()) {
    std::string prompt = "File name missing or blank - please enter file name\r\nUNIT ";
    prompt += std::to_string(unit);
    prompt += "? ";
    write_console(prompt);
    std::string line;
    bool too_long = false;
    platform::LineRead r = platform::read_stdin_line(line, 260, too_long);
    if (r == platform::LineRead::end_of_file) fileerror(6501, Stmt::read, "CON");
    if (r == platform::LineRead::error) fileerror(6500, Stmt::read, "CON");
    result = std::string(trim_blanks(line));
  }
  return result;
}

[[noreturn]] void open_failed(platform::OpenStatus status, const std::string& name) {
  switch (status) {
    case platform::OpenStatus::not_found:
      fileerror(6416, Stmt::open, name);
    case platform::OpenStatus::too_many_open:
      fileerror(6417, Stmt::open, name);
    default:
      fileerror(6414, Stmt::open, name);
  }
}

}  // namespace

void set_command_arguments(int argc, char** argv) {
  arguments.clear();
  next_argument = 0;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
}

std::string open_old(platform::InFile& file, std::string_view name, int unit) {
  std::string opened = resolve_name(name, unit);
  platform::OpenStatus status = file.open(opened);
  if (status != platform::OpenStatus::ok) open_failed(status, opened);
  return opened;
}

std::string open_new(platform::OutFile& file, std::string_view name, int unit) {
  std::string opened = resolve_name(name, unit);
  platform::OpenStatus status = file.create(opened);
  if (status != platform::OpenStatus::ok) open_failed(status, opened);
  return opened;
}

}  // namespace textio
