/*
 * Writes single JSON values as text, for callers to join into objects.
 */
#include "app/verbs/json_text.h"

#include <cmath>
#include <cstdio>

#include "core/shown_text.h"

namespace app {

std::string json_string(std::string_view s) {
  std::string j = "\"";
  // There is no step here, because next_character moves `at` on.
  for (std::size_t at = 0; at < s.size();) {
    const char32_t c = core::next_character(s, at);
    if (c == '"' || c == '\\') {
      j += '\\';
      j += static_cast<char>(c);
    } else if (core::is_control(c)) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      j += esc;
    } else {
      core::append_utf8(j, c);
    }
  }
  return j + "\"";
}

std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  // 0.1 is written as 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string json_bool(bool v) { return v ? "true" : "false"; }

}  // namespace app
