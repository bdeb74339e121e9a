// Reading the parameter file: list-directed number reads (one integer or
// real per read, with separators, null values, repeat prefixes, radix and
// exponent forms) and "(A)" text reads into fixed-length fields. Lines are
// read as the values need them, each at most max_line bytes long; nothing
// after the line of the last value read is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace app {

class ValueReader {
 public:
  // Longest line accepted; a longer one throws F6500 on the read that meets it.
  static constexpr std::size_t max_line = 65536;

  // Opens the existing file `path`, reported under `name`; an open failure
  // throws its F report.
  void open(std::string_view path, std::string_view name);
  // Reads from text held in memory, reported under `name` (tests, fuzzing).
  void open_text(std::string_view name, std::string text);
  void close();

  void read_integer(std::int32_t& value);
  void read_real(double& value);
  void read_text(std::span<char> field);

 private:
  // Moves to the next line; false at the end of the file.
  bool next_line();
  // Moves past the lines that the last read used up: only when another
  // value is read, so that nothing after the last value is ever read.
  void move_on();
  bool at_end() const { return !have_line_; }
  std::string_view current_line() const;
  // One byte of the source; false at its end.
  bool next_byte(char& c);
  // The number read common to read_integer and read_real: returns false for a null
  // value, otherwise the value text.
  bool number_text(std::string_view& value);
  [[noreturn]] void fail(int number) const;

  std::string name_;
  platform::InFile file_;
  bool from_file_ = false;
  std::string text_;          // text held in memory
  std::size_t text_pos_ = 0;
  std::array<char, 4096> chunk_{};
  std::size_t chunk_pos_ = 0;
  std::size_t chunk_len_ = 0;
  std::string line_;  // the current line, without its LF
  bool have_line_ = false;
  int skip_lines_ = 0;  // lines used up by the last read, not yet passed
};

}  // namespace app
