#include "core/formatted.h"

#include <cstdio>

namespace core {

std::string formatted(const char* format, double v) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, v);
  if (n < 0) return {};
  const auto length = static_cast<std::size_t>(n);
  if (length < sizeof text) return std::string(text, length);
  std::string long_text(length + 1, '\0');
  std::snprintf(long_text.data(), long_text.size(), format, v);
  long_text.resize(length);
  return long_text;
}

}  // namespace core
