// Stops, the pause and run-time error reports.
#include "textio/stops.h"

#include <string>

#include "platform/platform.h"
#include "textio/console.h"

namespace textio {

namespace {

const char* statement_name(Stmt kind) {
  switch (kind) {
    case Stmt::open:
      return "OPEN";
    case Stmt::read:
      return "READ";
    case Stmt::write:
      return "WRITE";
  }
  return "";
}

}  // namespace

void stoprun() {
  close_open_line();
  write_console("Stop - Program terminated.\r\n");
  throw RunEnd{0};
}

void stoprun(std::string_view text) {
  close_open_line();
  std::string line(text);
  line += "\r\n";
  write_console(line);
  throw RunEnd{1};
}

void pauserun() {
  close_open_line();
  write_console("Pause - Please enter a blank line (to continue) or a DOS command.\r\n");
  std::string reply;
  bool too_long = false;
  std::size_t limit = platform::stdin_is_terminal() ? 128 : 1u << 20;
  platform::LineRead r = platform::read_stdin_line(reply, limit, too_long);
  if (r == platform::LineRead::end_of_file) fileerror(6501, Stmt::write, "CON");
  if (r == platform::LineRead::error) fileerror(6500, Stmt::write, "CON");
  std::size_t end = reply.find_last_not_of(" \t");
  reply.erase(end == std::string::npos ? 0 : end + 1);
  if (reply.size() <= 1) return;
  platform::run_command_line(reply);
}

std::string_view report_message(char letter, int number) {
  if (letter == 'M') {
    switch (number) {
      case 6101: return "floating-point error: invalid";
      case 6103: return "floating-point error: divide by zero";
      case 6104: return "floating-point error: overflow";
      default: return "math error";
    }
  }
  switch (number) {
    case 6100: return "integer value out of range";
    case 6101: return "invalid integer";
    case 6102: return "real value out of range";
    case 6103: return "invalid real";
    case 6302: return "more than one radix sign";
    case 6303: return "radix out of range";
    case 6407: return "console line too long";
    case 6414: return "access denied";
    case 6416: return "file not found";
    case 6417: return "too many open files";
    case 6421: return "write refused";
    case 6422: return "disk full";
    case 6500: return "read error";
    case 6501: return "end of file encountered";
    case 6502: return "invalid repeat count";
    case 6503: return "more than one repeat count";
    case 6504: return "text where a number is expected";
    default: return "input/output error";
  }
}

void runerror(char letter, int number, Stmt kind, std::string_view file,
              std::string_view message) {
  std::string text = "\r\nrun-time error ";
  text += letter;
  text += std::to_string(number);
  if (letter == 'F') {
    text += ": ";
    text += statement_name(kind);
    text += '(';
    text += file;
    text += ")\r\n- ";
  } else {
    text += ": MATH\r\n- ";
  }
  text += message;
  text += "\r\n";
  platform::write_stderr(text);
  throw RunEnd{1};
}

void fileerror(int number, Stmt kind, std::string_view file) {
  runerror('F', number, kind, file, report_message('F', number));
}

void matherror(std::string_view function, int number) {
  const char* kind = "";
  switch (number) {
    case 6201: kind = "DOMAIN"; break;
    case 6202: kind = "SING"; break;
    case 6203: kind = "OVERFLOW"; break;
    case 6205: kind = "TLOSS"; break;
    default: kind = "MATH"; break;
  }
  std::string message(function);
  message += ": ";
  message += kind;
  message += " error";
  runerror('M', number, Stmt::read, "", message);
}

void finish_process() {
  if (lineopen) platform::write_stdout("\r\n");
  lineopen = false;
}

}  // namespace textio
