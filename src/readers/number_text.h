// Numbers in the readers' text files: a decimal number with an optional
// sign, fraction and exponent, read exactly (correctly rounded) and without
// regard to the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace readers {

// The whole of `text` as a number; nothing when it is not one (a blank
// text, trailing characters, "inf", "nan", a hexadecimal form, a value out
// of range).
std::optional<double> parse_number(std::string_view text);

// Whether `text` is written as a plain decimal number (a sign, digits, a
// point, an exponent), whatever its size.
bool is_decimal_text(std::string_view text);

// The shortest text that reads back as `value`.
std::string number_text(double value);

// `text` with its leading and trailing blanks and tabs removed.
std::string_view trim(std::string_view text);

// `text` cut to at most 40 characters, for a message.
std::string excerpt(std::string_view text);

}  // namespace readers
