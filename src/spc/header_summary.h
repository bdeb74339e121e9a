// What an SPC file's header says, field by field, for showing to a person:
// the values that decide how the file is read, without reading its points.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace spc {

enum class Layout { old_format, new_lsb_first, new_msb_first, unknown };

struct HeaderSummary {
  Layout layout = Layout::unknown;
  std::uint8_t version = 0;  // byte 1
  std::uint8_t flags = 0;    // byte 0
  std::int32_t exponent = 0;  // ordinate exponent (-128: 32-bit floats in the new format)
  std::int32_t points = 0;
  double first = 0.0;  // first and last abscissa as stored
  double last = 0.0;
  std::int32_t subfiles = 1;
  std::uint8_t xtype = 0;
  std::uint8_t ytype = 0;
  std::string title;  // the comment, up to its first NUL, without surrounding blanks
};

// Decodes the header in `bytes` (the start of the file; fewer bytes than a
// header leave the fields it lacks at their defaults). False when too few
// bytes for the layout's fixed fields were given.
bool summarize_header(std::span<const unsigned char> bytes, HeaderSummary& out);

// The points a read with `capacity` (spc_reader.h) needs storage for, from
// the file's first bytes `head`: the header's point count and one more (a
// point that rounding lets into the range) when that is fewer, else
// `capacity`. Bytes after the last point are never stored.
std::size_t storage_points(std::span<const unsigned char> head, std::int32_t capacity);

// "old format", "new format, least significant byte first", ...
std::string_view layout_name(Layout layout);
// The unit of an x-type and of a y-type code ("cm-1", "absorbance"); the
// empty text for codes without a name here.
std::string_view xtype_name(std::uint8_t code);
std::string_view ytype_name(std::uint8_t code);

}  // namespace spc
