// Where the console program's bytes go and its replies come from: the
// process's standard streams, or (for a library caller running a whole job)
// a transcript in memory with no one to answer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace console {

class ConsoleIo {
 public:
  virtual ~ConsoleIo() = default;
  virtual bool write_out(std::string_view bytes) = 0;  // false: the write failed
  virtual void write_err(std::string_view bytes) = 0;
  // One line of input without its line end; at most max_chars are kept.
  virtual platform::LineRead read_line(std::string& line, std::size_t max_chars,
                                       bool& too_long) = 0;
  virtual bool input_is_terminal() = 0;
  virtual bool output_is_terminal() = 0;
  // Whether standard error is a terminal (progress lines go only there).
  virtual bool error_is_terminal() { return false; }
  // Hands a reply typed at the pause to the command interpreter.
  virtual void run_command(const std::string& command) = 0;
};

// The process's standard streams and command interpreter.
class ProcessIo final : public ConsoleIo {
 public:
  bool write_out(std::string_view bytes) override { return platform::write_stdout(bytes); }
  void write_err(std::string_view bytes) override { platform::write_stderr(bytes); }
  platform::LineRead read_line(std::string& line, std::size_t max_chars, bool& too_long) override {
    return platform::read_stdin_line(line, max_chars, too_long);
  }
  bool input_is_terminal() override { return platform::stdin_is_terminal(); }
  bool output_is_terminal() override { return platform::stdout_is_terminal(); }
  bool error_is_terminal() override { return platform::stderr_is_terminal(); }
  void run_command(const std::string& command) override { platform::run_command_line(command); }
};

// A transcript: what would reach standard output and standard error is
// kept; every read finds the end of input; nothing is run.
class TranscriptIo final : public ConsoleIo {
 public:
  bool write_out(std::string_view bytes) override {
    out.append(bytes);
    return true;
  }
  void write_err(std::string_view bytes) override { err.append(bytes); }
  platform::LineRead read_line(std::string& line, std::size_t, bool& too_long) override {
    line.clear();
    too_long = false;
    return platform::LineRead::end_of_file;
  }
  bool input_is_terminal() override { return false; }
  bool output_is_terminal() override { return false; }
  void run_command(const std::string&) override {}

  std::string out;
  std::string err;
};

}  // namespace console
