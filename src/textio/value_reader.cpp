// List-directed number reads and "(A)" text reads from a text file.
#include "textio/value_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/platform.h"
#include "textio/console.h"
#include "textio/file_open.h"
#include "textio/stops.h"
#include "textio/text_field.h"

namespace textio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Line ends are absent from this set because current_line has already cut the text before the
// first CR or LF.
bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Empty text is refused, which is how a lone sign such as "-" ends as error 6101 in parse_integer.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// The 99 exceeds every base parse_integer lets through (2 to 36), so the single d >= base test in
// accumulate rejects stray characters and digits too large for the base alike.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Converts digits in `base` with a sign; 0 on success, else the report number.
int accumulate(std::string_view digits, int base, bool negative, std::int32_t& out) {
  if (digits.empty()) return 6101;
  long long v = 0;
  // The negative limit is one larger so that -2147483648 can be read; v is wide enough to be
  // negated before it is narrowed.
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  bool too_big = false;
  for (char c : digits) {
    int d = digit_value(c);
    if (d >= base) return 6101;
    // Past the limit v stops growing but the scan goes on, so a bad character later in the text is
    // reported as 6101 and not as 6100.
    if (!too_big) {
      v = v * base + d;
      if (v > limit) too_big = true;
    }
  }
  if (too_big) return 6100;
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
    if (!all_digits(c)) return 6101;
    return accumulate(c, 10, negative, out);
  }
  if (c.find('#', hash + 1) != std::string_view::npos) return 6302;
  std::string_view base_text = c.substr(0, hash);
  // An empty base keeps this default: "#1F" gives 31, while "2#101" gives 5.
  int base = 16;
  if (!base_text.empty()) {
    if (!all_digits(base_text)) return 6101;
    base = 0;
    for (char ch : base_text) {
      // Growth stops once base reaches 1000, so a long row of digits cannot overflow and still
      // fails the range check below.
      if (base < 1000) base = base * 10 + (ch - '0');
    }
  }
  if (base < 2 || base > 36) return 6303;
  return accumulate(c.substr(hash + 1), base, negative, out);
}

// Real forms: [sign] digits[.[digits]] | .digits, then optionally an exponent
// letter E/e/D/d with an optionally signed integer, or a sign and digits.
int parse_real(std::string_view c, double& out) {
  // Collects a spelling that strtod accepts: "1.5D3" becomes "1.5e3", and "2-3" becomes "2e-3",
  // which is 0.002.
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
  // "5." and ".5" pass because digits on both sides of the point are counted together; a lone "."
  // stops here.
  if (mantissa_digits == 0) return 6103;
  if (i < c.size()) {
    char e = c[i];
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
      ++i;
    } else if (e != '+' && e != '-') {
      return 6103;
    }
    normal += 'e';
    if (i < c.size() && (c[i] == '+' || c[i] == '-')) normal += c[i++];
    if (i >= c.size()) return 6103;
    while (i < c.size()) {
      if (!is_digit(c[i])) return 6103;
      normal += c[i++];
    }
  }
  // strtod sets errno on a range error but does not clear it on success, so an older ERANGE would
  // otherwise look like an overflow.
  errno = 0;
  double v = std::strtod(normal.c_str(), nullptr);
  // ERANGE can also mean underflow, so infinity is required too; a value too small to represent
  // normally is accepted as strtod returns it.
  bool overflow = errno == ERANGE && std::isinf(v);
  platform::fp_clear();  // the conversion's own rounding flags are no failure
  if (overflow) return 6102;
  out = v;
  return 0;
}

}  // namespace

void ValueReader::open(std::string_view name, int unit) {
  platform::InFile file;
  name_ = open_old(file, name, unit);
  if (file.read_all(text_) != platform::IoStatus::ok) fileerror(6500, Stmt::read, name_);
  pos_ = 0;
}

void ValueReader::open_text(std::string_view name, std::string text) {
  name_ = std::string(name);
  text_ = std::move(text);
  pos_ = 0;
}

// With the text empty at_end holds, so a read after close fails with 6501 under the name still
// kept.
void ValueReader::close() {
  text_.clear();
  text_.shrink_to_fit();
  pos_ = 0;
}

void ValueReader::fail(int number) const { fileerror(number, Stmt::read, name_); }

std::string_view ValueReader::current_line() const {
  std::string_view rest(text_);
  rest.remove_prefix(pos_);
  std::size_t end = rest.find_first_of("\r\n");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

// Without a further LF, pos_ becomes exactly the text size and never more, which current_line
// needs for its remove_prefix.
bool ValueReader::next_line() {
  std::size_t lf = text_.find('\n', pos_);
  pos_ = lf == std::string::npos ? text_.size() : lf + 1;
  return !at_end();
}

// On true, pos_ still marks the line holding the value, and the caller must call next_line after
// parsing; on false the line is already consumed. Anything after the first value on a line is
// ignored.
bool ValueReader::number_text(std::string_view& value) {
  std::string_view line;
  std::size_t col = 0;
  for (;;) {
    if (at_end()) fail(6501);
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
    next_line();
    return false;
  }
  std::size_t star = value.find('*');
  if (star != std::string_view::npos) {
    std::string_view count = value.substr(0, star);
    if (count.empty()) fail(6502);
    if (all_digits(count)) {
      // The count is checked but never used to repeat: "2*7" yields 7 for this read only, and
      // "0*7" fails.
      if (count.find_first_not_of('0') == std::string_view::npos) fail(6502);
      value.remove_prefix(star + 1);
      if (value.find('*') != std::string_view::npos) fail(6503);
      if (value.empty()) {
        // "r*" alone: a null value. At the end of its line the scan has
        // already moved on to the next line, which is skipped as well.
        next_line();
        // With lines "3*", "7", "8" the next read gets 8; with "3*," as the first line it gets 7.
        if (ended_by_line_end && !at_end()) next_line();
        return false;
      }
    }
  }
  // Tested after the repeat prefix is removed, so "2*'a'" fails here too. The value cannot be
  // empty at this point.
  if (value[0] == '\'' || value[0] == '"' || value[0] == '(') fail(6504);
  return true;
}

// The caller's value changes only after a successful parse, so a null value leaves whatever
// default it held.
void ValueReader::getint(std::int32_t& value) {
  std::string_view text;
  if (!number_text(text)) return;
  std::int32_t v = 0;
  if (int err = parse_integer(text, v)) fail(err);
  value = v;
  next_line();
}

void ValueReader::getreal(double& value) {
  std::string_view text;
  if (!number_text(text)) return;
  double v = 0.0;
  if (int err = parse_real(text, v)) fail(err);
  value = v;
  next_line();
}

// Unlike the number reads, a blank line counts as a record here, and separators are ordinary text.
// Characters beyond the field's size are dropped with the rest of the line.
void ValueReader::gettext(std::span<char> field) {
  if (at_end()) fail(6501);
  std::string_view line = current_line();
  settext(field, line.substr(0, std::min(line.size(), field.size())));
  next_line();
}

void conwait() {
  bool terminal = platform::stdin_is_terminal() && platform::stdout_is_terminal();
  if (terminal) close_open_line();
  std::string line;
  bool too_long = false;
  platform::LineRead r = platform::read_stdin_line(line, 130, too_long);
  if (r == platform::LineRead::end_of_file) fileerror(6501, Stmt::read, "CON");
  if (r == platform::LineRead::error) fileerror(6500, Stmt::read, "CON");
  if (terminal) {
    // On a terminal a line ending in the Ctrl-Z character counts as end of file; redirected input
    // skips this test and the length test.
    if (!line.empty() && line.back() == '\x1a') fileerror(6501, Stmt::read, "CON");
    if (too_long) fileerror(6407, Stmt::read, "CON");
    lineopen = false;
  }
}

}  // namespace textio
