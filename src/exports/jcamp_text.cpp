#include "exports/jcamp_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "exports/text_util.h"

namespace exports {
namespace {

constexpr std::size_t max_line = 80;

// Largest integer ordinate the chosen YFACTOR may produce; well inside the
// 32-bit range that many readers use.
constexpr double max_ordinate = 2.0e9;

// "$$" starts a comment anywhere in a JCAMP-DX line and "##" starts a
// record; text from the input must not do either.
std::string no_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if ((c == '$' || c == '#') && !out.empty() && out.back() == c) out += ' ';
    out += c;
  }
  return out;
}

// One labelled record on one line, the value cut so the line fits (the
// title whole: JCAMP-DX lets it run past 80 characters, and it holds the
// settings after the input's name).
void put_record(std::string& out, std::string_view label, std::string_view value) {
  std::string line = "##" + std::string(label) + "= " + no_marks(value);
  if (line.size() > max_line && label != "TITLE") line.resize(max_line);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line;
  out += '\n';
}

// One labelled record whose value continues on further lines of at most 80
// characters, broken at blanks where possible.
void put_long_record(std::string& out, std::string_view label, std::string_view value) {
  const std::string clean = no_marks(value);
  std::string_view text = clean;
  std::string line = "##" + std::string(label) + "= ";
  while (!text.empty()) {
    const std::size_t room = max_line - line.size();
    std::size_t take = std::min(text.size(), room);
    if (take < text.size()) {
      const std::size_t blank = text.substr(0, take + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    line += text.substr(0, take);
    text.remove_prefix(take);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
    line.clear();
  }
  if (!line.empty()) {  // empty value
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
}

// A power of ten so that max |y| / factor <= max_ordinate, and not finer
// than needed: the largest |Y| lands between 1e8 and 1e9 where the range of
// doubles allows.
double ordinate_factor(double ymax) {
  if (!(ymax > 0.0)) return 1.0;
  int k = static_cast<int>(std::ceil(std::log10(ymax))) - 9;
  k = std::clamp(k, -307, 299);
  double f = std::pow(10.0, k);
  while (ymax / f > max_ordinate && k < 308) f = std::pow(10.0, ++k);
  return f;
}

// The abscissa as text that reads back exactly; fixed notation unless that
// would be unreasonably long.
std::string abscissa_text(double v) {
  std::string t = shortest_fixed(v);
  return t.size() <= 24 ? t : shortest(v);
}

// The ordinates as written: integers times `factor`, empty for a non-finite
// y, with the least and greatest value they stand for.
struct Ordinates {
  double factor = 1.0;
  std::vector<std::optional<long long>> scaled;
  std::optional<double> least, greatest;
};

Ordinates scaled_ordinates(std::span<const double> y) {
  double ymax = 0.0;
  for (double v : y) {
    if (std::isfinite(v)) ymax = std::max(ymax, std::fabs(v));
  }
  Ordinates o;
  o.factor = ordinate_factor(ymax);
  o.scaled.resize(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (!std::isfinite(y[i])) continue;
    const double q = std::round(y[i] / o.factor);
    o.scaled[i] = static_cast<long long>(q);  // |q| <= max_ordinate + 1 by choice of the factor
    const double back = q * o.factor;
    o.least = o.least ? std::min(*o.least, back) : back;
    o.greatest = o.greatest ? std::max(*o.greatest, back) : back;
  }
  return o;
}

// The labelled records before the data: what the spectrum is, the settings
// that made it, and how its points are written.
void put_header(std::string& out, std::span<const double> x, const Ordinates& o, const ResultInfo& info) {
  const std::size_t n = x.size();
  const std::string name = printable_ascii(info.input_name);
  const std::string res = shortest(info.resolution);
  const std::string apod = printable_ascii(info.apodization);
  std::string title = name.empty() ? "reduced spectrum" : name;
  title += " at " + res + " cm-1";
  if (!apod.empty()) title += ", " + apod;
  put_record(out, "TITLE", title);
  put_record(out, "JCAMP-DX", "4.24");
  put_record(out, "DATA TYPE", "INFRARED SPECTRUM");
  put_record(out, "ORIGIN", "ftsdegrade, reduced-resolution spectrum");
  put_record(out, "OWNER", "");
  put_record(out, "XUNITS", "1/CM");
  put_record(out, "YUNITS", info.ordinate_units.empty() ? "ABSORBANCE" : printable_ascii(info.ordinate_units));
  put_record(out, "RESOLUTION", res);
  put_record(out, "$INPUT FILE", name);
  put_record(out, "$APODIZATION", apod);
  put_record(out, "$SHIFT", shortest(info.shift));
  put_record(out, "$WINDOW LOW", shortest(info.window_low));
  put_record(out, "$WINDOW HIGH", shortest(info.window_high));
  const std::string comment = printable_ascii(info.comment);
  if (!comment.empty()) put_long_record(out, "$INPUT COMMENT", comment);
  const double first = n > 0 ? x[0] : 0.0;
  const double last = n > 0 ? x[n - 1] : 0.0;
  const double delta = n > 1 ? (last - first) / static_cast<double>(n - 1) : 0.0;
  put_record(out, "FIRSTX", abscissa_text(first));
  put_record(out, "LASTX", abscissa_text(last));
  put_record(out, "DELTAX", shortest(delta));
  put_record(out, "XFACTOR", "1");
  put_record(out, "YFACTOR", shortest(o.factor));
  if (n > 0) {
    put_record(out, "FIRSTY", o.scaled[0] ? shortest(static_cast<double>(*o.scaled[0]) * o.factor) : "?");
  }
  if (o.greatest) put_record(out, "MAXY", shortest(*o.greatest));
  if (o.least) put_record(out, "MINY", shortest(*o.least));
  put_record(out, "NPOINTS", std::to_string(n));
}

// The (X++(Y..Y)) lines: each the abscissa of its first value, then as many
// values as fit the line.
void put_data(std::string& out, std::span<const double> x, const Ordinates& o) {
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n;) {
    std::string line = abscissa_text(x[i]);
    bool first_value = true;
    while (i < n) {
      const std::string v = o.scaled[i] ? std::to_string(*o.scaled[i]) : "?";
      if (!first_value && line.size() + 1 + v.size() > max_line) break;
      line += ' ';
      line += v;
      first_value = false;
      ++i;
    }
    out += line;
    out += '\n';
  }
}

}  // namespace

std::string jcamp_text(std::span<const double> x, std::span<const double> y,
                       const ResultInfo& info) {
  const std::size_t n = std::min(x.size(), y.size());
  x = x.first(n);
  const Ordinates ordinates = scaled_ordinates(y.first(n));
  std::string out;
  out.reserve(1500 + n * 12);
  put_header(out, x, ordinates, info);
  put_record(out, "XYDATA", "(X++(Y..Y))");
  put_data(out, x, ordinates);
  put_record(out, "END", "");
  return out;
}

}  // namespace exports
