// The pieces of the verbs' JSON output: strings, numbers and booleans as
// JSON writes them.
#pragma once

#include <string>
#include <string_view>

namespace app {

// `s` in double quotes as UTF-8, with quotes, backslashes and control
// characters (core::is_control) escaped. `s` is read as core::next_character
// reads it: a byte that is not valid UTF-8 is its Latin-1 character.
std::string json_string(std::string_view s);

// `v` with 17 significant digits (read back exactly); null when not finite.
std::string json_number(double v);

std::string json_bool(bool v);

}  // namespace app
