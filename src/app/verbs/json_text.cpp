#include "app/verbs/json_text.h"

#include <cmath>
#include <cstdio>

namespace app {

std::string json_string(std::string_view s) {
  std::string j = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      j += '\\';
      j += c;
    } else if (u < 0x20 || u >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      j += esc;
    } else {
      j += c;
    }
  }
  return j + "\"";
}

std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string json_bool(bool v) { return v ? "true" : "false"; }

}  // namespace app
