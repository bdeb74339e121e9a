// Console lines: each record's first character is carriage control (never
// printed); the CR LF of a line is written when the next event needs it.
#include "platform/platform.h"
#include "textio/console.h"
#include "textio/stops.h"

namespace textio {

bool lineopen = false;

void write_console(std::string_view bytes) {
  if (!platform::write_stdout(bytes)) fileerror(6421, Stmt::write, "CON");
}

void close_open_line() {
  if (lineopen) write_console("\r\n");
}

void conwrite(std::string_view format, std::initializer_list<FmtArg> values) {
  std::string line;
  for (const std::string& record : format_records(format, values)) {
    line.clear();
    if (lineopen) line = "\r\n";
    if (record.size() > 1) line.append(record, 1, std::string::npos);
    lineopen = true;
    write_console(line);
  }
}

}  // namespace textio
