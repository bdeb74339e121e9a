#include "readers/jcamp_asdf.h"

#include <cmath>

#include "readers/number_text.h"

namespace readers::jcamp {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class Kind { none, value, difference, repeat };

struct Pseudo {
  Kind kind = Kind::none;
  int digit = 0;  // signed first digit, or the first digit of a count
};

Pseudo pseudo_digit(char c) {
  if (c == '@') return {Kind::value, 0};
  if (c >= 'A' && c <= 'I') return {Kind::value, c - 'A' + 1};
  if (c >= 'a' && c <= 'i') return {Kind::value, -(c - 'a' + 1)};
  if (c == '%') return {Kind::difference, 0};
  if (c >= 'J' && c <= 'R') return {Kind::difference, c - 'J' + 1};
  if (c >= 'j' && c <= 'r') return {Kind::difference, -(c - 'j' + 1)};
  if (c >= 'S' && c <= 'Z') return {Kind::repeat, c - 'S' + 1};
  if (c == 's') return {Kind::repeat, 9};
  return {};
}

std::string character_name(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u == 0) return "a NUL byte";
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  static const char hex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

}  // namespace

std::optional<double> read_affn(std::string_view text, std::size_t& used, double* half_unit) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  long decimals = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits, ++decimals;
  }
  used = 0;
  if (digits == 0) return std::nullopt;
  long exponent = 0;
  // An exponent is E with a sign and digits; E alone is a squeezed 5.
  if (i + 2 < text.size() && (text[i] == 'E' || text[i] == 'e') &&
      (text[i + 1] == '+' || text[i + 1] == '-') && is_digit(text[i + 2])) {
    std::size_t j = i + 2;
    long e = 0;
    while (j < text.size() && is_digit(text[j])) {
      if (e < 10000) e = e * 10 + (text[j] - '0');
      ++j;
    }
    exponent = text[i + 1] == '-' ? -e : e;
    i = j;
  }
  const auto value = parse_number(text.substr(0, i));
  if (!value) return std::nullopt;
  used = i;
  if (half_unit) *half_unit = 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
  return value;
}

std::optional<std::string> decode_data_line(std::string_view line, std::size_t max_values,
                                            DataLine& out) {
  out.y.clear();
  out.ends_in_difference = false;
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::size_t used = 0;
  const auto x = read_affn(line.substr(i), used, &out.x_half_unit);
  if (!x) return "no abscissa at the start of the line";
  out.x = *x;
  i += used;

  Kind last = Kind::none;  // what the last ordinate came from
  double last_difference = 0.0;
  auto too_many = [&] { return std::string(too_many_values); };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    if (c == '+' || c == '-' || c == '.' || is_digit(c)) {
      const auto v = read_affn(line.substr(i), used, nullptr);
      if (!v) return "malformed or out-of-range number at column " + std::to_string(i + 1);
      if (i + used < line.size() && line[i + used] == '.') {
        return "malformed number at column " + std::to_string(i + 1);
      }
      if (out.y.size() >= max_values) return too_many();
      out.y.push_back(*v);
      last = Kind::value;
      i += used;
      continue;
    }
    const Pseudo p = pseudo_digit(c);
    if (p.kind == Kind::none) {
      if (c == '?') return "a missing value '?' at column " + std::to_string(i + 1);
      return "unexpected " + character_name(c) + " at column " + std::to_string(i + 1);
    }
    // The pseudo-digit's own digit, then plain digits (and a fraction).
    std::string digits(1, static_cast<char>('0' + (p.digit < 0 ? -p.digit : p.digit)));
    std::size_t j = i + 1;
    while (j < line.size() && is_digit(line[j])) digits.push_back(line[j++]);
    if (p.kind != Kind::repeat && j < line.size() && line[j] == '.') {
      digits.push_back(line[j++]);
      while (j < line.size() && is_digit(line[j])) digits.push_back(line[j++]);
    }
    if (p.kind == Kind::repeat) {
      if (last == Kind::none)
        return "a repeat count with nothing before it at column " + std::to_string(i + 1);
      if (last == Kind::repeat)
        return "two repeat counts in a row at column " + std::to_string(i + 1);
      if (digits.size() > 9) return "repeat count " + digits + " is too large";
      const std::size_t count = std::stoul(digits);
      if (count == 0) return "repeat count 0 at column " + std::to_string(i + 1);
      if (count - 1 > max_values - out.y.size()) return too_many();
      const double previous_difference = last_difference;
      for (std::size_t k = 1; k < count; ++k) {
        out.y.push_back(last == Kind::difference ? out.y.back() + previous_difference
                                                 : out.y.back());
      }
      out.ends_in_difference = last == Kind::difference;
      last = Kind::repeat;
      i = j;
      continue;
    }
    const auto magnitude = parse_number(digits);
    if (!magnitude) return "malformed or out-of-range number at column " + std::to_string(i + 1);
    const double v = p.digit < 0 ? -*magnitude : *magnitude;
    if (out.y.size() >= max_values) return too_many();
    if (p.kind == Kind::value) {
      out.y.push_back(v);
      last = Kind::value;
      out.ends_in_difference = false;
    } else {
      if (out.y.empty()) {
        return "a difference at column " + std::to_string(i + 1) +
               " with no value before it on the line";
      }
      out.y.push_back(out.y.back() + v);
      last = Kind::difference;
      last_difference = v;
      out.ends_in_difference = true;
    }
    i = j;
  }
  if (last == Kind::value) out.ends_in_difference = false;
  if (out.y.empty()) return "an abscissa without ordinates";
  return std::nullopt;
}

}  // namespace readers::jcamp
