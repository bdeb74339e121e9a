// How a run ends: stops (with or without a text), the pause, and run-time
// error reports. Ending functions print, then throw RunEnd; the program's
// main routine catches it, closes the console line and exits with its status,
// so that tests and fuzzers can drive any part of the tool in-process.
#pragma once

#include <string_view>

namespace textio {

// Thrown to end the run; `status` is the process exit status.
struct RunEnd {
  int status;
};

// The plain stop after the last file: "Stop - Program terminated.", status 0.
[[noreturn]] void stoprun();
// A stop with a text of its own. Every such stop reports a failure: status 1.
[[noreturn]] void stoprun(std::string_view text);

// Prints the pause text, reads the reply and hands a reply of two or more
// characters to the command interpreter; then returns.
void pauserun();

enum class Stmt { open, read, write };

// The general run-time report: letter 'F' or 'M', number, statement kind and
// file name (F reports only), message. Writes to standard error; status 1.
[[noreturn]] void runerror(char letter, int number, Stmt kind, std::string_view file,
                           std::string_view message);
// F report with the message that belongs to its number.
[[noreturn]] void fileerror(int number, Stmt kind, std::string_view file);
// M report of a library function, e.g. ("**", 6201) gives "**: DOMAIN error".
[[noreturn]] void matherror(std::string_view function, int number);

// The fixed message text of an F or M report number.
std::string_view report_message(char letter, int number);

// What ending the process writes after a stop or report: CR LF on standard
// output when a console line is open.
void finish_process();

}  // namespace textio
