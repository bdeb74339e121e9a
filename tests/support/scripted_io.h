// A console whose replies are given in advance: lines to read (then the end
// of input), whether input and output count as terminals, and every command
// handed to the interpreter.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/console_io.h"

namespace testsupport {

class ScriptedIo final : public console::ConsoleIo {
 public:
  explicit ScriptedIo(std::deque<std::string> replies = {}, bool terminal = false)
      : replies_(std::move(replies)), terminal_(terminal) {}

  bool write_out(std::string_view bytes) override {
    if (refuse_writes) return false;
    out.append(bytes);
    return true;
  }
  void write_err(std::string_view bytes) override { err.append(bytes); }
  platform::LineRead read_line(std::string& line, std::size_t max_chars, bool& too_long) override {
    line.clear();
    too_long = false;
    if (replies_.empty()) return platform::LineRead::end_of_file;
    line = replies_.front();
    replies_.pop_front();
    if (line.size() > max_chars) {
      too_long = true;
      line.resize(max_chars);
    }
    return platform::LineRead::ok;
  }
  bool input_is_terminal() override { return terminal_; }
  bool output_is_terminal() override { return terminal_; }
  void run_command(const std::string& command) override { commands.push_back(command); }

  std::size_t replies_left() const { return replies_.size(); }

  std::string out;
  std::string err;
  std::vector<std::string> commands;
  bool refuse_writes = false;

 private:
  std::deque<std::string> replies_;
  bool terminal_;
};

}  // namespace testsupport
