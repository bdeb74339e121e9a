// The pieces of the verbs' JSON output: strings, numbers and booleans as
// JSON writes them.
#pragma once

#include <string>
#include <string_view>

namespace app {

// `s` in double quotes, with quotes, backslashes and control characters
// escaped; bytes beyond ASCII are taken as Latin-1 and written as \u00XX.
std::string json_string(std::string_view s);

// `v` with 17 significant digits (read back exactly); null when not finite.
std::string json_number(double v);

std::string json_bool(bool v);

}  // namespace app
