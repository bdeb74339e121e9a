/*
 * Turns the text into a spectrum in one pass: each line is cut out, trimmed, split into fields and
 * parsed as two numbers, and the pair is appended to x and y. Only the first line that is neither
 * blank nor a comment may be a header, and it settles the ordinate, its units and the column order
 * for the lines after it. A refusal throws at once, so a partly read spectrum is not returned. The
 * transmittance scale is settled last, when the points are all in.
 */
#include "readers/text_reader.h"

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "readers/number_text.h"
#include "readers/ordinate_units.h"

namespace readers {

namespace {

// An absorption coefficient's units from its column's name: the name, less
// a leading "absorption coefficient in " (as the tool's own CSV writes it).
std::string coefficient_units(std::string_view name) {
  // A name shorter than the prefix gives a shorter substr, which simply compares unequal, so such
  // a name is kept whole apart from the trim.
  constexpr std::string_view written = "absorption coefficient in ";
  if (name.substr(0, written.size()) == written) name.remove_prefix(written.size());
  return std::string(trim(name));
}

// A tab counts both as a blank and as a separator. Because blanks are trimmed from the line's ends
// before it is split, a leading or trailing tab makes no empty field, while a trailing comma does.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return c == ',' || c == ';' || c == '\t'; }

// The fields of a line: separated by commas, semicolons or tabs when the
// line has any (blanks around a field are not part of it), or else by
// blanks. Nothing, with `why`, for an empty field.
std::optional<std::vector<std::string_view>> split_fields(std::string_view line, std::string& why) {
  std::vector<std::string_view> fields;
  // One separator anywhere decides for the whole line: "1 2,3" gives the two fields "1 2" and "3",
  // not three.
  if (line.find_first_of(",;\t") == std::string_view::npos) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ') ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
  }
  std::size_t start = 0;
  // After a trailing separator, start equals line.size(); substr then gives an empty view instead
  // of throwing, so "1;" ends in the empty-field branch with its own message.
  while (true) {
    std::size_t end = start;
    while (end < line.size() && !is_separator(line[end])) ++end;
    std::string_view field = line.substr(start, end - start);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    if (field.empty()) {
      why = end == line.size() ? "a separator at the end of the line, with no field after it"
                               : "an empty field before column " + std::to_string(end + 1);
      return std::nullopt;
    }
    fields.push_back(field);
    if (end == line.size()) return fields;
    start = end + 1;
  }
}

}  // namespace

FileSpectrum read_text(std::string_view text, std::string_view file_view) {
  const std::string file(file_view);
  // Every call throws, and the code after a call depends on that: fields is dereferenced right
  // after a failed split would have been refused.
  auto refuse = [&](const std::string& reason, long line) -> void {
    throw core::FormatError(file, reason, line);
  };
  FileSpectrum s;
  s.format = Format::text;
  bool first = true;     // the first line that is not a comment
  bool swapped = false;  // the header names the ordinate first
  long line_number = 0;
  long last_line = 0;
  std::size_t at = 0;
  std::string why;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(at, end - at);
    // LF, CR and CR LF each end one line. Taking the pair together keeps the line numbers in
    // refusals right for files with CR LF endings.
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    at = end;
    ++line_number;
    // Left in place, the mark would become part of the first field, or hide a '#' that starts the
    // line.
    if (line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
      line.remove_prefix(3);  // UTF-8 mark
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    std::size_t lead = 0;
    while (lead < line.size() && is_blank(line[lead])) ++lead;
    // Tested before comments and blank lines are skipped, so a NUL inside a comment is refused
    // too.
    if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
      refuse("a NUL byte at column " + std::to_string(nul + 1) + ", which no text spectrum holds",
             line_number);
    }
    if (lead == line.size() || line[lead] == '#') continue;
    // The line holds at least one character that is not blank, so a successful split gives at
    // least one field; the header test reads field 0 on that ground.
    const auto fields = split_fields(line.substr(lead), why);
    if (!fields) refuse(why, line_number);
    const bool was_first = first;
    first = false;
    // Both stay empty unless there are exactly two fields, so a first line with another count also
    // enters the header test and is then refused for its column count.
    std::optional<double> a;
    std::optional<double> b;
    if (fields->size() == 2) {
      a = parse_number((*fields)[0]);
      b = parse_number((*fields)[1]);
    }
    if (was_first && (!a || !b)) {
      // A header: names, not numbers.
      const bool named_numbers =
          parse_number((*fields)[0]) || (fields->size() > 1 && parse_number((*fields)[1]));
      // Both fields must be something other than numbers. A first line such as "abc,5" falls
      // through and is refused as data, so a damaged first point is not dropped as if it were a
      // header.
      if (fields->size() == 2 && !named_numbers) {
        const auto first_name = ordinate_of_header((*fields)[0]);
        const auto second_name = ordinate_of_header((*fields)[1]);
        // The columns swap only when the first name alone is known as an ordinate. If both are
        // known, the second one wins and the usual order stays.
        if (first_name && !second_name) {
          swapped = true;
          s.ordinate = *first_name;
        } else if (second_name) {
          s.ordinate = *second_name;
        }
        const std::string_view x_name = (*fields)[swapped ? 1 : 0];
        const std::string_view y_name = (*fields)[swapped ? 0 : 1];
        if (s.ordinate == Ordinate::absorbance_coefficient) s.ordinate_units = coefficient_units(y_name);
        // A header that names the columns otherwise leaves their units
        // unconfirmed: they are read as the format's, and said so.
        if (!names_wavenumbers(x_name)) {
          s.warnings.push_back("the abscissa column is named '" + excerpt(x_name) +
                               "': read as wavenumbers (cm-1), which the file does not confirm");
        }
        if (!first_name && !second_name) {
          s.warnings.push_back("the ordinate column is named '" + excerpt(y_name) +
                               "': read as absorbance, which the file does not confirm");
        }
        continue;
      }
    }
    if (fields->size() != 2) {
      refuse(std::to_string(fields->size()) + (fields->size() == 1 ? " column" : " columns") +
                 ", not 2: " + excerpt(line),
             line_number);
    }
    // The fields are checked in file order, before any swap, so the column number in the message
    // is the one seen in the file.
    for (int k = 0; k < 2; ++k) {
      const std::string_view field = (*fields)[static_cast<std::size_t>(k)];
      if (!(k == 0 ? a : b)) {
        std::string reason(1, '\'');
        reason += excerpt(field);
        reason += "' in column " + std::to_string(k + 1) + " is not a finite number";
        refuse(reason, line_number);
      }
    }
    const double x = swapped ? *b : *a;
    const double y = swapped ? *a : *b;
    s.x.push_back(x);
    s.y.push_back(y);
    last_line = line_number;
  }
  // last_line is the line of the single point, or still 0 when no point was read.
  if (s.x.size() < 2) {
    refuse(s.x.empty() ? "no points" : "only 1 point; a spectrum needs at least 2", last_line);
  }
  settle_transmittance_scale(s);
  return s;
}

}  // namespace readers
