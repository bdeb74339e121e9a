#include "exports/csv_text.h"

#include <algorithm>

#include "exports/text_util.h"

namespace exports {

namespace {

// A CSV field: as it is, or quoted (its quotes doubled) when it holds a
// comma, a quote or a line end.
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string csv_text(std::span<const double> x, std::span<const double> y, std::string_view y_title) {
  const std::size_t n = std::min(x.size(), y.size());
  std::string out = "wavenumber_cm-1," + csv_field(y_title) + "\n";
  out.reserve(out.size() + n * 40);
  for (std::size_t i = 0; i < n; ++i) {
    out += shortest(x[i]);
    out += ',';
    out += shortest(y[i]);
    out += '\n';
  }
  return out;
}

}  // namespace exports
