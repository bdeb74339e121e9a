// Reading the parameter file: list-directed number reads (one integer or
// real per read, with separators, null values, repeat prefixes, radix and
// exponent forms) and "(A)" text reads into fixed-length fields; plus the
// console read with no values that waits for ENTER.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace textio {

class ValueReader {
 public:
  // Opens an existing file (status old) on `unit`; failures end the run.
  void open(std::string_view name, int unit);
  // Reads from text held in memory, reported under `name` (tests, fuzzing).
  void open_text(std::string_view name, std::string text);
  void close();

  void getint(std::int32_t& value);
  void getreal(double& value);
  void gettext(std::span<char> field);

 private:
  // Moves to the next line; false at the end of the file.
  bool next_line();
  bool at_end() const { return pos_ >= text_.size(); }
  std::string_view current_line() const;
  // The number read common to getint and getreal: returns false for a null
  // value, otherwise the value text.
  bool number_text(std::string_view& value);
  [[noreturn]] void fail(int number) const;

  std::string name_;
  std::string text_;
  std::size_t pos_ = 0;  // start of the current line
};

// The console read with no values (wait for ENTER).
void conwait();

}  // namespace textio
