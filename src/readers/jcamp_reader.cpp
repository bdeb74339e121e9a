#include "readers/jcamp_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "readers/jcamp_asdf.h"
#include "readers/jcamp_blocks.h"
#include "readers/number_text.h"
#include "readers/ordinate_units.h"

namespace readers {

namespace {

using jcamp::Block;
using jcamp::Record;

// The most points a table's repeat counts may make for each of its
// characters: the memory a file takes stays within a multiple of its size.
constexpr std::size_t points_per_character = 64;

// Upper case without blanks, for comparing record values.
std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t')
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// A disagreement in points: three significant digits, whole points from 10.
std::string rounded(double points) {
  char text[48];
  std::snprintf(text, sizeof text, points < 10.0 ? "%.3g" : "%.0f", points);
  return text;
}

class Reader {
 public:
  Reader(std::string_view text, std::string_view file, int block) : text_(text), file_(file), block_(block) {}

  FileSpectrum read();

 private:
  [[noreturn]] void refuse(const std::string& reason, long line) const {
    throw core::FormatError(file_, reason, line);
  }
  const Block& choose_block(const std::vector<Block>& blocks, FileSpectrum& s) const;
  const Block& default_block(const std::vector<Block>& blocks) const;
  void check_block(const Block& top, const Block& b) const;
  double number(const Block& b, std::string_view label, std::optional<double> fallback,
                double* half_unit = nullptr) const;
  void push(double raw_y, double factor, long line, FileSpectrum& s) const;
  // An (X++(Y..Y)) table: its axis from the header's records, then its lines.
  struct XyAxis {
    double first_x, last_x, x_factor, y_factor, spacing;
    std::size_t npoints;
  };
  XyAxis read_xydata_axis(const Block& b, FileSpectrum& s) const;
  // Returns the number of the table's last line.
  long read_xydata_lines(const Block& b, const XyAxis& axis, FileSpectrum& s) const;
  void read_xydata(const Block& b, FileSpectrum& s) const;
  void read_xypoints(const Block& b, FileSpectrum& s) const;

  std::string_view text_;
  std::string file_;
  int block_;  // the infrared spectrum asked for, from 1; 0: the first
};

std::string data_type(const Block& b) {
  const Record* r = b.find("DATATYPE");
  return r ? squeezed(r->value) : std::string();
}

bool is_infrared_spectrum(const Block& b) {
  const std::string type = data_type(b);
  return type.find("INFRARED") != std::string::npos && type.find("PEAK") == std::string::npos &&
         (b.table_label == "XYDATA" || b.table_label == "XYPOINTS") && !b.find("NTUPLES");
}

// The kinds of blocks found, for a refusal: each data type once with how
// many blocks have it, in the order first met, the first few kinds only.
std::string kinds_found(const std::vector<Block>& blocks) {
  constexpr std::size_t shown_kinds = 5;
  std::vector<std::pair<std::string, std::size_t>> kinds;
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    const Record* type = blocks[i].find("DATATYPE");
    std::string kind = type ? excerpt(type->value) : std::string("a block without ##DATA TYPE=");
    auto at = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
    if (at == kinds.end()) {
      kinds.emplace_back(std::move(kind), 1);
    } else {
      ++at->second;
    }
  }
  if (kinds.empty()) return "no blocks";
  std::string found;
  for (std::size_t k = 0; k < kinds.size() && k < shown_kinds; ++k) {
    if (k > 0) found += ", ";
    found += kinds[k].first;
    if (kinds[k].second > 1) found += " (" + std::to_string(kinds[k].second) + " blocks)";
  }
  if (kinds.size() > shown_kinds)
    found += " and " + std::to_string(kinds.size() - shown_kinds) + " other kinds";
  return found;
}

std::string ordinal(std::size_t n) {
  const std::size_t tens = n % 100;
  const char* end = tens >= 11 && tens <= 13 ? "th"
                    : n % 10 == 1            ? "st"
                    : n % 10 == 2            ? "nd"
                    : n % 10 == 3            ? "rd"
                                             : "th";
  return std::to_string(n) + end;
}

// The block read: the one asked for among the infrared spectra, else the
// first; a file of several says which was read.
const Block& Reader::choose_block(const std::vector<Block>& blocks, FileSpectrum& s) const {
  std::vector<const Block*> spectra;
  for (const Block& b : blocks) {
    if (is_infrared_spectrum(b)) spectra.push_back(&b);
  }
  if (block_ > 0 && static_cast<std::size_t>(block_) > spectra.size()) {
    refuse("spectrum " + std::to_string(block_) + " asked for, but the file holds " +
               std::to_string(spectra.size()) + (spectra.size() == 1 ? " infrared spectrum" : " infrared spectra"),
           blocks.front().first_line);
  }
  const Block& chosen = block_ > 0 ? *spectra[static_cast<std::size_t>(block_ - 1)] : default_block(blocks);
  if (spectra.size() > 1) {
    const auto at = std::find(spectra.begin(), spectra.end(), &chosen);
    if (at != spectra.end()) {
      s.warnings.push_back("the file holds " + std::to_string(spectra.size()) + " infrared spectra: the " +
                           ordinal(static_cast<std::size_t>(at - spectra.begin()) + 1) + " (line " +
                           std::to_string(chosen.first_line) + ", " + excerpt(chosen.records.front().value) +
                           ") is read; another is chosen by its number, 1 to " +
                           std::to_string(spectra.size()));
    }
  }
  return chosen;
}

const Block& Reader::default_block(const std::vector<Block>& blocks) const {
  const Block& top = blocks.front();
  if (data_type(top) != "LINK") return top;
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    if (is_infrared_spectrum(blocks[i])) return blocks[i];
  }
  refuse("a compound file without an infrared spectrum (found: " + kinds_found(blocks) + ")",
         top.first_line);
}

void Reader::check_block(const Block& top, const Block& b) const {
  const Record* version = b.find("JCAMPDX");
  if (!version) version = top.find("JCAMPDX");
  if (!version) refuse("no ##JCAMP-DX= version", b.first_line);
  std::size_t used = 0;
  const auto v = jcamp::read_affn(version->value, used, nullptr);
  if (!v || *v < 4.0 || *v >= 6.0) {
    refuse("JCAMP-DX version " + excerpt(version->value) + ", not 4.24 or 5.x", version->line);
  }
  if (const Record* n = b.find("NTUPLES")) {
    refuse("an ##NTUPLES= data set (" + excerpt(n->value) + "), which is not read", n->line);
  }
  if (b.table_label == "PEAKTABLE" || b.table_label == "PEAKASSIGNMENTS") {
    refuse("a peak table (##" +
               std::string(b.table_label == "PEAKTABLE" ? "PEAK TABLE" : "PEAK ASSIGNMENTS") +
               "=), not a continuous spectrum",
           b.table_first_line - 1);
  }
  const Record* type = b.find("DATATYPE");
  if (!type) refuse("no ##DATA TYPE=", b.first_line);
  const std::string t = squeezed(type->value);
  if (t.find("PEAK") != std::string::npos) {
    refuse("a peak table (##DATA TYPE= " + excerpt(type->value) + "), not a continuous spectrum",
           type->line);
  }
  if (t.find("INFRARED") == std::string::npos) {
    refuse("data type " + excerpt(type->value) + ", not an infrared spectrum", type->line);
  }
  if (b.table_label != "XYDATA" && b.table_label != "XYPOINTS") {
    refuse(b.table_label.empty() ? std::string("no ##XYDATA= or ##XYPOINTS= table")
                                 : "a ##" + b.table_label + "= table, which is not read",
           b.table_label.empty() ? b.first_line : b.table_first_line - 1);
  }
  const Record* x_units = b.find("XUNITS");
  if (!x_units) refuse("no ##XUNITS=", b.first_line);
  if (!is_wavenumber_unit(x_units->value)) {
    refuse("abscissa units " + (x_units->value.empty() ? std::string("(none)") : excerpt(x_units->value)) +
               ", not wavenumbers (1/CM)",
           x_units->line);
  }
}

double Reader::number(const Block& b, std::string_view label, std::optional<double> fallback,
                      double* half_unit) const {
  const Record* r = b.find(label);
  if (!r) {
    if (fallback) {
      if (half_unit) *half_unit = 0.0;
      return *fallback;
    }
    refuse("no ##" + std::string(label) + "=", b.first_line);
  }
  std::size_t used = 0;
  auto v = jcamp::read_affn(r->value, used, half_unit);
  if (!v || used != r->value.size()) {
    // A header value may also take an exponent without its sign ("1e5").
    v = parse_number(r->value);
    if (!v && is_decimal_text(r->value)) {
      refuse("##" + std::string(label) + "= " + excerpt(r->value) +
                 " is beyond the range of numbers the reader holds (about 1e308)",
             r->line);
    }
    if (!v) refuse("##" + std::string(label) + "= " + excerpt(r->value) + " is not a number", r->line);
    if (half_unit) *half_unit = 0.0;
  }
  return *v;
}

void Reader::push(double raw_y, double factor, long line, FileSpectrum& s) const {
  const double y = raw_y * factor;
  if (!std::isfinite(y)) refuse("an ordinate that is not finite after ##YFACTOR=", line);
  s.y.push_back(y);
}

Reader::XyAxis Reader::read_xydata_axis(const Block& b, FileSpectrum& s) const {
  const Record* form = b.find("XYDATA");
  if (squeezed(form->value) != "(X++(Y..Y))") {
    refuse("##XYDATA= " + form->value + ", not (X++(Y..Y))", form->line);
  }
  const double first_x = number(b, "FIRSTX", std::nullopt);
  const double last_x = number(b, "LASTX", std::nullopt);
  const double x_factor = number(b, "XFACTOR", 1.0);
  const double y_factor = number(b, "YFACTOR", 1.0);
  const Record* npoints_record = b.find("NPOINTS");
  if (!npoints_record) refuse("no ##NPOINTS=", b.first_line);
  const auto npoints_value = parse_number(npoints_record->value);
  if (!npoints_value || *npoints_value != std::floor(*npoints_value) || *npoints_value < 2 ||
      *npoints_value > 1e12) {
    refuse("##NPOINTS= " + excerpt(npoints_record->value) + " is not a whole number of at least 2",
           npoints_record->line);
  }
  const auto npoints = static_cast<std::size_t>(*npoints_value);
  if (x_factor == 0.0) refuse("##XFACTOR= is 0", b.find("XFACTOR")->line);
  if (y_factor == 0.0) refuse("##YFACTOR= is 0", b.find("YFACTOR")->line);
  if (first_x == last_x) refuse("##FIRSTX= and ##LASTX= are the same", b.find("LASTX")->line);
  const double spacing = (last_x - first_x) / static_cast<double>(npoints - 1);
  if (!std::isfinite(spacing)) {
    refuse("##FIRSTX= and ##LASTX= are too far apart to space " + std::to_string(npoints) +
               " points between them",
           b.find("LASTX")->line);
  }
  if (b.find("DELTAX")) {
    double half_unit = 0.0;
    const double delta_x = number(b, "DELTAX", std::nullopt, &half_unit);
    if (!(std::fabs(delta_x - spacing) <= 0.01 * std::fabs(spacing) + half_unit)) {
      s.warnings.push_back("##DELTAX= " + number_text(delta_x) + " (line " +
                           std::to_string(b.find("DELTAX")->line) +
                           ") disagrees with (LASTX - FIRSTX) / (NPOINTS - 1) = " +
                           number_text(spacing) + ", which is used");
    }
  }
  return {first_x, last_x, x_factor, y_factor, spacing, npoints};
}

long Reader::read_xydata_lines(const Block& b, const XyAxis& axis, FileSpectrum& s) const {
  const double first_x = axis.first_x;
  const double x_factor = axis.x_factor;
  const double y_factor = axis.y_factor;
  const double spacing = axis.spacing;
  const std::size_t npoints = axis.npoints;
  // Every written value takes at least one character: no more points than
  // the table's text can hold are reserved for. Repeat counts may make more
  // of it, up to NPOINTS but never beyond points_per_character for each
  // character of the table: a count that claims more is refused before
  // its points are made.
  const std::size_t table_chars = b.table_end - b.table_begin;
  s.y.reserve(npoints < table_chars ? npoints : table_chars);
  const std::size_t repeated_most =
      npoints / points_per_character < table_chars ? npoints : table_chars * points_per_character;
  const std::size_t most = repeated_most > table_chars ? repeated_most : table_chars;
  jcamp::DataLine data;
  jcamp::LineWalker walker(text_, b.table_begin, b.table_end, b.table_first_line);
  std::string_view line;
  bool check_next = false;  // the last line ended in a difference
  double last_raw = 0.0;
  long last_line = b.table_first_line - 1;
  long first_off_line = 0;  // the first line whose abscissa is off its point
  double largest_off = 0.0;  // the largest disagreement, in points
  while (walker.next(line)) {
    const std::string_view content = trim(jcamp::strip_comment(line));
    if (content.empty()) continue;
    const long n = walker.line_number();
    last_line = n;
    const std::size_t room = (s.y.size() < most ? most - s.y.size() : 0) + (check_next ? 1 : 0);
    if (auto why = jcamp::decode_data_line(content, room, data)) {
      if (why->starts_with(jcamp::too_many_values) && most < npoints) {
        *why += ": the table's " + std::to_string(table_chars) + " characters make at most " +
                std::to_string(most) + " (" + std::to_string(points_per_character) +
                " for each), not the " + std::to_string(npoints) + " ##NPOINTS= claims";
      }
      refuse(*why, n);
    }
    std::size_t first = 0;
    std::size_t index = s.y.size();
    if (check_next) {
      if (data.y.front() != last_raw) {
        refuse("y-check value " + number_text(data.y.front()) + " differs from the last ordinate " +
                   number_text(last_raw) + " of the line before",
               n);
      }
      first = 1;
      index -= 1;
    }
    // A line's abscissa only checks where its first value lies: the axis
    // comes from FIRSTX, LASTX and NPOINTS.
    const double written = data.x * x_factor;
    const double expected = first_x + static_cast<double>(index) * spacing;
    const double tolerance = 0.01 * std::fabs(spacing) + data.x_half_unit * std::fabs(x_factor) +
                             1e-12 * std::fabs(expected);
    if (!(std::fabs(written - expected) <= tolerance)) {
      const double off = std::fabs(written - expected) / std::fabs(spacing);
      if (first_off_line == 0) first_off_line = n;
      if (!(off <= largest_off)) largest_off = off;
    }
    for (std::size_t k = first; k < data.y.size(); ++k) push(data.y[k], y_factor, n, s);
    last_raw = data.y.back();
    check_next = data.ends_in_difference;
  }
  if (first_off_line != 0) {
    s.warnings.push_back(
        "line abscissae disagree with the points they start, from line " +
        std::to_string(first_off_line) + " on, by up to " + rounded(largest_off) +
        (rounded(largest_off) == "1" ? " point" : " points") +
        "; the abscissae are taken from ##FIRSTX=, ##LASTX= and ##NPOINTS=");
  }
  return last_line;
}

void Reader::read_xydata(const Block& b, FileSpectrum& s) const {
  const XyAxis axis = read_xydata_axis(b, s);
  const long last_line = read_xydata_lines(b, axis, s);
  const std::size_t npoints = axis.npoints;
  const std::size_t count = s.y.size();
  if (count < 2) {
    refuse(count == 0 ? std::string("no ordinates in the ##XYDATA= table")
                      : std::string("only 1 ordinate; a spectrum needs at least 2"),
           last_line);
  }
  if (count != npoints) {
    s.warnings.push_back(std::to_string(count) + " ordinates, but ##NPOINTS= says " +
                         std::to_string(npoints) +
                         ": the ordinates read are kept, spaced by (LASTX - FIRSTX) / (NPOINTS - 1)");
  }
  s.x.resize(count);
  for (std::size_t i = 0; i < count; ++i) s.x[i] = axis.first_x + static_cast<double>(i) * axis.spacing;
  if (count == npoints) s.x[npoints - 1] = axis.last_x;
}

void Reader::read_xypoints(const Block& b, FileSpectrum& s) const {
  const Record* form = b.find("XYPOINTS");
  if (squeezed(form->value) != "(XY..XY)") {
    refuse("##XYPOINTS= " + form->value + ", not (XY..XY)", form->line);
  }
  const double x_factor = number(b, "XFACTOR", 1.0);
  const double y_factor = number(b, "YFACTOR", 1.0);
  std::optional<std::size_t> npoints;
  if (const Record* r = b.find("NPOINTS")) {
    const auto v = parse_number(r->value);
    if (!v || *v != std::floor(*v) || *v < 0 || *v > 1e12) {
      refuse("##NPOINTS= " + excerpt(r->value) + " is not a whole number", r->line);
    }
    npoints = static_cast<std::size_t>(*v);
  }
  jcamp::LineWalker walker(text_, b.table_begin, b.table_end, b.table_first_line);
  std::string_view line;
  long last_line = b.table_first_line - 1;
  while (walker.next(line)) {
    const std::string_view content = trim(jcamp::strip_comment(line));
    if (content.empty()) continue;
    const long n = walker.line_number();
    last_line = n;
    std::size_t i = 0;
    std::size_t values = 0;
    while (i < content.size()) {
      const char c = content[i];
      if (c == ' ' || c == '\t' || c == ',' || c == ';') {
        ++i;
        continue;
      }
      if (c == '?') refuse("a missing value '?' at column " + std::to_string(i + 1), n);
      std::size_t used = 0;
      const auto v = jcamp::read_affn(content.substr(i), used, nullptr);
      const std::size_t end = i + used;
      if (!v || (end < content.size() && content[end] != ' ' && content[end] != '\t' &&
                 content[end] != ',' && content[end] != ';')) {
        refuse("malformed or out-of-range number at column " + std::to_string(i + 1), n);
      }
      if (values % 2 == 0) {
        const double x = *v * x_factor;
        if (!std::isfinite(x)) refuse("an abscissa that is not finite after ##XFACTOR=", n);
        s.x.push_back(x);
      } else {
        push(*v, y_factor, n, s);
      }
      ++values;
      i = end;
    }
    if (values % 2 != 0) refuse("an abscissa without its ordinate", n);
  }
  if (s.x.size() < 2) refuse("fewer than 2 points", last_line);
  if (npoints && s.x.size() != *npoints) {
    s.warnings.push_back(std::to_string(s.x.size()) + " points, but ##NPOINTS= says " +
                         std::to_string(*npoints) + ": the points read are kept");
  }
}

FileSpectrum Reader::read() {
  std::string why;
  long why_line = 0;
  const auto blocks = jcamp::split_blocks(text_, why, why_line);
  if (!blocks) refuse(why, why_line);
  FileSpectrum s;
  const Block& b = choose_block(*blocks, s);
  check_block(blocks->front(), b);
  s.format = Format::jcamp;
  s.title = b.records.front().value;
  const Record* y_units = b.find("YUNITS");
  if (!y_units) refuse("no ##YUNITS=", b.first_line);
  const auto ordinate = ordinate_of_units(y_units->value, why);
  if (!ordinate) refuse(why, y_units->line);
  s.ordinate = *ordinate;
  if (s.ordinate == Ordinate::absorbance_coefficient) s.ordinate_units = std::string(trim(y_units->value));
  if (b.table_label == "XYDATA") {
    read_xydata(b, s);
  } else {
    read_xypoints(b, s);
  }
  settle_transmittance_scale(s);
  return s;
}

}  // namespace

FileSpectrum read_jcamp(std::string_view text, std::string_view file, int block) {
  return Reader(text, file, block).read();
}

}  // namespace readers
