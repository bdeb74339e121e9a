// The one failure value of the engine. Whatever ends a run (a stop with a
// text, an F or M run-time report, a refused file with its pause, the
// capacity error with its wait for ENTER) is thrown as a Failure that holds
// everything the console program needs to end the run the same way; the
// engine itself never prints, waits or exits.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace core {

// The statement whose failure an F report names.
enum class Stmt { open, read, write };

// What the console does between the failure's records and its final text.
enum class Wait {
  none,
  pause,  // the pause: text, reply, the reply to the command interpreter
  enter,  // the console read with no values (wait for ENTER)
};

class Failure : public std::exception {
 public:
  enum class Kind {
    stop,    // a stop with its own text (exit status 1)
    report,  // an F or M run-time report on standard error (exit status 1)
  };

  // A stop whose text ends the run, after `records` (formatted console
  // records, each with its carriage-control character) and the wait.
  static Failure stop(std::string text, std::vector<std::string> records = {},
                      Wait wait = Wait::none);
  // The F report of a file statement, with the message of its number.
  static Failure file_report(int number, Stmt stmt, std::string_view file);
  // The F report of a failed open: file not found, too many open files, or
  // else access denied.
  static Failure open_report(platform::OpenStatus status, std::string_view file);
  // The F report of a failed write or close: disk full, or else write refused.
  static Failure write_report(platform::IoStatus status, std::string_view file);
  // The M report of a floating-point failure, with the message of its number.
  static Failure math_report(int number);
  // The M report of a library function, e.g. ("**", 6201): "**: DOMAIN error".
  static Failure library_report(std::string_view function, int number);

  Kind kind() const { return kind_; }
  const std::vector<std::string>& records() const { return records_; }
  Wait wait() const { return wait_; }
  // The stop text, or the report's message.
  const std::string& text() const { return text_; }
  char letter() const { return letter_; }  // 'F' or 'M' (reports)
  int number() const { return number_; }
  Stmt stmt() const { return stmt_; }
  const std::string& file() const { return file_; }

  // The report as the console shows it: "run-time error F6416: OPEN(a.spc)"
  // and "- file not found" on two lines; for a stop its text.
  std::string describe() const;
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Failure() = default;
  Kind kind_ = Kind::stop;
  std::vector<std::string> records_;
  Wait wait_ = Wait::none;
  std::string text_;
  char letter_ = ' ';
  int number_ = 0;
  Stmt stmt_ = Stmt::read;
  std::string file_;
};

// The fixed message text of an F or M report number.
std::string_view report_message(char letter, int number);

// "OPEN", "READ" or "WRITE".
std::string_view statement_name(Stmt stmt);

}  // namespace core
