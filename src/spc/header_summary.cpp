/*
 * Decodes a file's first bytes into a HeaderSummary and puts names to its codes. The version byte
 * selects the layout, which in turn selects the field table (oldfmt or newfmt) and the byte order.
 * storage_points relies on the same decoding to size a reader's arrays and falls back to the
 * caller's capacity when the header gives no usable count. The name functions return views of
 * string literals, valid for the whole run.
 */
#include "spc/header_summary.h"

#include <algorithm>
#include <array>

#include "spc/spc_layout.h"

namespace spc {

namespace {

// The field need not hold a NUL: the search stops at `size`. With "  CO2 " before the NUL, the
// first non-blank is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters are kept.
std::string text_field(const byte* p, std::size_t size) {
  const byte* end = std::find(p, p + size, byte{0});
  std::string text(p, end);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool summarize_header(std::span<const unsigned char> bytes, HeaderSummary& out) {
  // Clears what an earlier call left in `out`, so fields not reached below hold their defaults.
  out = HeaderSummary{};
  if (bytes.size() < 2) return false;
  const byte* h = bytes.data();
  out.flags = h[ftflgs.offset];
  out.version = h[fversn.offset];
  if (out.version == version_old) {
    out.layout = Layout::old_format;
    // Version, flags and layout are already set when this returns false.
    if (bytes.size() < oldfmt::ocmnt.end()) return false;
    out.exponent = get_i16_le(h + oldfmt::oexp.offset);
    const float n = get_f32_le(h + oldfmt::onpts.offset);
    // This layout stores the count as a float. The bounds keep the cast within 32 bits, and a NaN
    // fails both comparisons, so it too gives -1.
    out.points = n >= 0.0f && n < 2.0e9f ? static_cast<std::int32_t>(n) : -1;
    out.first = get_f32_le(h + oldfmt::ofirst.offset);
    out.last = get_f32_le(h + oldfmt::olast.offset);
    out.xtype = h[oldfmt::oxtype.offset];
    out.ytype = h[oldfmt::oytype.offset];
    out.title = text_field(h + oldfmt::ocmnt.offset, oldfmt::ocmnt.size);
    return true;
  }
  // An unknown version is no failure: the result is true, with only flags and version filled in.
  if (out.version != version_new_lsb && out.version != version_new_msb) return true;
  out.layout = out.version == version_new_lsb ? Layout::new_lsb_first : Layout::new_msb_first;
  if (bytes.size() < newfmt::fcmnt.end()) return false;
  const bool msb = out.layout == Layout::new_msb_first;
  // Multi-byte fields of the MSB-first layout read backwards.
  const auto field = [&](Field f) {
    std::array<byte, 8> b{};
    // Puts the least significant byte first, whatever the file's order, so the same get_*_le
    // functions serve both: 00 00 01 00 from an MSB-first file becomes 00 01 00 00, read as 256.
    for (std::size_t i = 0; i < f.size; ++i) b[i] = msb ? h[f.end() - 1 - i] : h[f.offset + i];
    return b;
  };
  // Single bytes have no order and are read straight from the header.
  out.exponent = get_i8(h + newfmt::fexp.offset);
  out.points = get_i32_le(field(newfmt::fnpts).data());
  out.first = get_f64_le(field(newfmt::ffirst).data());
  out.last = get_f64_le(field(newfmt::flast).data());
  out.subfiles = get_i32_le(field(newfmt::fnsub).data());
  out.xtype = h[newfmt::fxtype.offset];
  out.ytype = h[newfmt::fytype.offset];
  out.title = text_field(h + newfmt::fcmnt.offset, newfmt::fcmnt.size);
  return true;
}

std::size_t storage_points(std::span<const unsigned char> head, std::int32_t capacity) {
  HeaderSummary h;
  // A negative capacity counts as 0; cast directly, it would become a huge size.
  const std::size_t most = static_cast<std::size_t>(capacity > 0 ? capacity : 0);
  // Also catches the -1 of an unusable count and the 0 left by an unknown version or a short
  // header.
  if (!summarize_header(head, h) || h.points < 2) return most;
  // Widened before adding 1, so the largest 32-bit count cannot overflow. 1000 points with
  // capacity 5000 give 1001; with capacity 800 they give 800.
  return std::min(most, static_cast<std::size_t>(h.points) + 1);
}

std::string_view layout_name(Layout layout) {
  switch (layout) {
    case Layout::old_format: return "old format";
    case Layout::new_lsb_first: return "new format, least significant byte first";
    case Layout::new_msb_first: return "new format, most significant byte first";
    case Layout::unknown: break;
  }
  return "unknown version";
}

// Takes the byte unsigned, while READSC hands it out signed: its -1 is 255 here.
std::string_view xtype_name(std::uint8_t code) {
  switch (code) {
    case 0: return "arbitrary";
    case 1: return "cm-1";
    case 2: return "micrometres";
    case 3: return "nanometres";
    case 4: return "seconds";
    case 5: return "minutes";
    case 6: return "hertz";
    case 7: return "kilohertz";
    case 8: return "megahertz";
    case 9: return "m/z";
    case 10: return "ppm";
    case 11: return "days";
    case 12: return "years";
    case 13: return "Raman shift, cm-1";
    case 14: return "eV";
    case 255: return "double interferogram";
    default: return {};
  }
}

std::string_view ytype_name(std::uint8_t code) {
  switch (code) {
    case 0: return "arbitrary intensity";
    case 1: return "interferogram";
    case 2: return "absorbance";
    case 3: return "Kubelka-Munk";
    case 4: return "counts";
    case 5: return "volts";
    case 6: return "degrees";
    case 7: return "milliamperes";
    case 8: return "millimetres";
    case 9: return "millivolts";
    case 10: return "log(1/R)";
    case 11: return "percent";
    case 12: return "intensity";
    case 13: return "relative intensity";
    case 14: return "energy";
    case 16: return "decibels";
    case 19: return "degrees Fahrenheit";
    case 20: return "degrees Celsius";
    case 21: return "kelvin";
    case 22: return "index of refraction";
    case 23: return "extinction coefficient";
    case 24: return "real";
    case 25: return "imaginary";
    case 26: return "complex";
    case 128: return "transmittance";
    case 129: return "reflectance";
    case 130: return "single beam";
    case 131: return "emission";
    // The codes have gaps, such as 15, 17 and 18, so callers must expect an empty name.
    default: return {};
  }
}

}  // namespace spc
