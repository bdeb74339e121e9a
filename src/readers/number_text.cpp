/*
 * Checks, converts and shortens the text that the readers take in and put in messages.
 * parse_number tests the spelling with plain_decimal before from_chars converts it, so the
 * accepted grammar is fixed here and not by the library. trim and excerpt leave the caller's text
 * unchanged.
 */
#include "readers/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace readers {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only plain decimal forms: from_chars would also take "inf", "nan" and
// hexadecimal digits after "0x"-less text, which no spectrum file means.
bool plain_decimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, while "", "-" and "." stop
  // here.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

bool is_decimal_text(std::string_view text) { return plain_decimal(text); }

std::optional<double> parse_number(std::string_view text) {
  // Passing also means at least one digit is present, so front() below never meets an empty text.
  if (!plain_decimal(text)) return std::nullopt;
  // from_chars takes no leading '+'.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Good spelling is not enough: "1e999" and "1e-999" pass plain_decimal, but from_chars reports
  // both as out of range.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string number_text(double value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string excerpt(std::string_view text) {
  if (text.size() <= 40) return std::string(text);
  // Cut before a character, not inside its UTF-8 bytes.
  std::size_t cut = 37;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  // At most 37 bytes and three dots, so the result stays within 40 bytes.
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace readers
