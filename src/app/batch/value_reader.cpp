// List-directed number reads and "(A)" text reads from a text file.
#include "app/batch/value_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/errors.h"
#include "core/file_errors.h"
#include "core/report_numbers.h"
#include "core/text_field.h"
#include "platform/platform.h"

namespace app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// The 99 for any other character is above the largest base, 36, so accumulate rejects it with its
// digit test.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Converts digits in `base` with a sign; 0 on success, else the report number.
int accumulate(std::string_view digits, int base, bool negative, std::int32_t& out) {
  if (digits.empty()) return core::report::invalid_integer;
  long long v = 0;
  // The negative limit is one larger so that -2147483648 is accepted; v is wide enough to be
  // negated before the cast.
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  bool too_big = false;
  for (char c : digits) {
    int d = digit_value(c);
    if (d >= base) return core::report::invalid_integer;
    // Past the limit v stops growing, so a long digit string cannot overflow it. The loop still
    // runs to the end, so a bad digit further on is reported as invalid rather than as out of
    // range.
    if (!too_big) {
      v = v * base + d;
      if (v > limit) too_big = true;
    }
  }
  if (too_big) return core::report::integer_out_of_range;
  out = static_cast<std::int32_t>(negative ? -v : v);
  return 0;
}

// Integer forms: [sign]digits, [sign]base#digits, [sign]#digits (base 16).
int parse_integer(std::string_view c, std::int32_t& out) {
  bool negative = false;
  if (!c.empty() && (c[0] == '+' || c[0] == '-')) {
    negative = c[0] == '-';
    c.remove_prefix(1);
  }
  std::size_t hash = c.find('#');
  if (hash == std::string_view::npos) {
    if (!all_digits(c)) return core::report::invalid_integer;
    return accumulate(c, 10, negative, out);
  }
  if (c.find('#', hash + 1) != std::string_view::npos) return core::report::two_radix_signs;
  std::string_view base_text = c.substr(0, hash);
  // An empty base text keeps 16, so "#ff" and "16#ff" both give 255.
  int base = 16;
  if (!base_text.empty()) {
    if (!all_digits(base_text)) return core::report::invalid_integer;
    base = 0;
    for (char ch : base_text) {
      // The base stops growing once it reaches 1000, so it stays below 10000 however long its text
      // is, and still fails the range test.
      if (base < 1000) base = base * 10 + (ch - '0');
    }
  }
  if (base < 2 || base > 36) return core::report::radix_out_of_range;
  return accumulate(c.substr(hash + 1), base, negative, out);
}

// Real forms: [sign] digits[.[digits]] | .digits, then optionally an exponent
// letter E/e/D/d with an optionally signed integer, or a sign and digits.
int parse_real(std::string_view c, double& out) {
  // The number is rebuilt in the form strtod accepts: "1.5D3" becomes "1.5e3" and "1.5+3" becomes
  // "1.5e+3".
  std::string normal;
  std::size_t i = 0;
  if (i < c.size() && (c[i] == '+' || c[i] == '-')) normal += c[i++];
  std::size_t mantissa_digits = 0;
  while (i < c.size() && is_digit(c[i])) {
    normal += c[i++];
    ++mantissa_digits;
  }
  if (i < c.size() && c[i] == '.') {
    normal += c[i++];
    while (i < c.size() && is_digit(c[i])) {
      normal += c[i++];
      ++mantissa_digits;
    }
  }
  // Digits on either side of the point count, so "5." and ".5" pass while "." or a lone sign does
  // not.
  if (mantissa_digits == 0) return core::report::invalid_real;
  if (i < c.size()) {
    char e = c[i];
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
      ++i;
    } else if (e != '+' && e != '-') {
      return core::report::invalid_real;
    }
    normal += 'e';
    if (i < c.size() && (c[i] == '+' || c[i] == '-')) normal += c[i++];
    if (i >= c.size()) return core::report::invalid_real;
    while (i < c.size()) {
      if (!is_digit(c[i])) return core::report::invalid_real;
      normal += c[i++];
    }
  }
  // strtod does not reset errno on success, so an old ERANGE would otherwise be taken for this
  // conversion's.
  errno = 0;
  double v = std::strtod(normal.c_str(), nullptr);
  // ERANGE can also mean underflow, so the result must be infinite as well: "1e400" is reported,
  // while "1e-400" keeps what strtod returned.
  bool overflow = errno == ERANGE && std::isinf(v);
  platform::fp_clear();  // the conversion's own rounding flags are no failure
  if (overflow) return core::report::real_out_of_range;
  out = v;
  return 0;
}

}  // namespace

void ValueReader::open(std::string_view path, std::string_view name) {
  close();
  name_ = std::string(name);
  const platform::OpenStatus status = file_.open(path);
  if (status != platform::OpenStatus::ok) throw core::open_error(status, name_);
  // Must be set before next_line, because next_byte chooses its source by this flag.
  from_file_ = true;
  next_line();
}

void ValueReader::open_text(std::string_view name, std::string text) {
  close();
  name_ = std::string(name);
  text_ = std::move(text);
  next_line();
}

void ValueReader::close() {
  file_.close();
  from_file_ = false;
  text_.clear();
  text_pos_ = 0;
  chunk_pos_ = chunk_len_ = 0;
  line_.clear();
  have_line_ = false;
  skip_lines_ = 0;
}

void ValueReader::fail(int number) const {
  throw core::FileError(name_, core::FileError::Operation::read, number);
}

bool ValueReader::next_byte(char& c) {
  if (!from_file_) {
    if (text_pos_ >= text_.size()) return false;
    c = text_[text_pos_++];
    return true;
  }
  // The chunk is refilled only when used up; a read that gets no bytes marks the end of the file.
  if (chunk_pos_ == chunk_len_) {
    std::size_t got = 0;
    if (file_.read(chunk_.data(), chunk_.size(), got) == platform::IoStatus::error) {
      fail(core::report::read_error);
    }
    chunk_pos_ = 0;
    chunk_len_ = got;
    if (got == 0) return false;
  }
  c = chunk_[chunk_pos_++];
  return true;
}

std::string_view ValueReader::current_line() const {
  std::string_view line(line_);
  // The line ends at its first CR, so CR LF files read like LF files.
  const std::size_t end = line.find('\r');
  return end == std::string_view::npos ? line : line.substr(0, end);
}

bool ValueReader::next_line() {
  line_.clear();
  have_line_ = false;
  char c = 0;
  while (next_byte(c)) {
    // Set by the first byte, even an LF, so an empty line still counts as a line and a last line
    // without an LF is kept.
    have_line_ = true;
    if (c == '\n') break;
    // Tested after the LF check and before the append, so a line of exactly max_line bytes passes.
    if (line_.size() == max_line) fail(core::report::read_error);
    line_.push_back(c);
  }
  return have_line_;
}

void ValueReader::move_on() {
  // Skipping past the end is harmless: next_line then just leaves at_end true, which the reads
  // test next.
  for (; skip_lines_ > 0; --skip_lines_) next_line();
}

// The returned text is a view into line_, so it must be parsed before another line is read. Null
// values set skip_lines_ here; for other values the caller sets it after parsing.
bool ValueReader::number_text(std::string_view& value) {
  move_on();
  std::string_view line;
  std::size_t col = 0;
  // Blank lines are passed over until one holds something; running out of lines first is an
  // end-of-file failure.
  for (;;) {
    if (at_end()) fail(core::report::end_of_file);
    line = current_line();
    while (col < line.size() && (line[col] == ' ' || line[col] == '\t')) ++col;
    if (col < line.size()) break;
    next_line();
    col = 0;
  }
  std::size_t start = col;
  while (col < line.size() && !ends_value(line[col])) ++col;
  bool ended_by_line_end = col == line.size();
  value = line.substr(start, col - start);
  if (value.empty()) {  // a comma or slash: null value
    skip_lines_ = 1;
    return false;
  }
  // In "3*7" the value is "7"; the count is only checked for being nonzero, since one read takes
  // one value. A prefix that is not all digits, as in "x*7", is left in place and fails in the
  // parser.
  std::size_t star = value.find('*');
  if (star != std::string_view::npos) {
    std::string_view count = value.substr(0, star);
    if (count.empty()) fail(core::report::invalid_repeat);
    if (all_digits(count)) {
      if (count.find_first_not_of('0') == std::string_view::npos) fail(core::report::invalid_repeat);
      value.remove_prefix(star + 1);
      if (value.find('*') != std::string_view::npos) fail(core::report::two_repeats);
      if (value.empty()) {
        // "r*" alone: a null value. At the end of its line the scan has
        // already moved on to the next line, which is skipped as well.
        skip_lines_ = ended_by_line_end ? 2 : 1;
        return false;
      }
    }
  }
  // Both empty cases have returned by now, so value[0] exists.
  if (value[0] == '\'' || value[0] == '"' || value[0] == '(') fail(core::report::text_for_number);
  return true;
}

// The caller's variable is assigned only after a successful parse, so a null value or a failure
// leaves it unchanged.
void ValueReader::read_integer(std::int32_t& value) {
  std::string_view text;
  if (!number_text(text)) return;
  std::int32_t v = 0;
  if (int err = parse_integer(text, v)) fail(err);
  value = v;
  skip_lines_ = 1;
}

void ValueReader::read_real(double& value) {
  std::string_view text;
  if (!number_text(text)) return;
  double v = 0.0;
  if (int err = parse_real(text, v)) fail(err);
  value = v;
  skip_lines_ = 1;
}

// Takes the line as it stands, separators included, and cuts it to the field's length. An empty
// line is a value here, whereas number_text would pass over it.
void ValueReader::read_text(std::span<char> field) {
  move_on();
  if (at_end()) fail(core::report::end_of_file);
  std::string_view line = current_line();
  core::fill_field(field, line.substr(0, std::min(line.size(), field.size())));
  skip_lines_ = 1;
}

}  // namespace app
