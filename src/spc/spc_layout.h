// Byte layout of SPC spectral files: the two header variants, the sub-file
// header, the flag and version bytes, and the encodings of multi-byte fields
// and ordinates. Every field is decoded and encoded byte by byte, least
// significant byte first, so nothing depends on the host's byte order or
// alignment.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace spc {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "SPC headers hold IEEE single-precision values");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "SPC headers hold IEEE double-precision values");

using byte = unsigned char;

// A fixed field of a header: where it starts and how many bytes it has.
struct Field {
  std::size_t offset;
  std::size_t size;
  constexpr std::size_t end() const { return offset + size; }
};

// Byte 0 and byte 1, the same in both variants.
inline constexpr Field ftflgs{0, 1};
inline constexpr Field fversn{1, 1};

// Flag bits of ftflgs.
inline constexpr byte TSPREC = 0x01;  // 16-bit ordinates
inline constexpr byte TCGRAM = 0x02;
inline constexpr byte TMULTI = 0x04;  // several sub-files
inline constexpr byte TXVALS = 0x80;  // explicit abscissa array
// Flags that mark a file this tool does not read.
inline constexpr byte refused_flags = TCGRAM | TMULTI | TXVALS;

// Version bytes.
inline constexpr byte version_old = 0x4D;      // "M"
inline constexpr byte version_new_lsb = 0x4B;  // "K"
inline constexpr byte version_new_msb = 0x4C;  // "L"

// The exponent byte that marks new-format ordinates stored as floats.
inline constexpr std::int8_t float_ordinates_exp = -128;

// Sub-file header, 32 bytes; offsets relative to its start.
namespace sub {
inline constexpr std::size_t size = 32;
inline constexpr Field subflgs{0, 1};
inline constexpr Field subexp{1, 1};
inline constexpr Field subindx{2, 2};
inline constexpr Field subtime{4, 4};
inline constexpr Field subnext{8, 4};
inline constexpr Field subnois{12, 4};
inline constexpr Field subnpts{16, 4};
inline constexpr Field subscan{20, 4};
inline constexpr Field subwlevel{24, 4};
inline constexpr Field subresv{28, 4};
static_assert(subresv.end() == size);
}  // namespace sub

// Old-format header, 256 bytes, ordinates from byte 256 on.
namespace oldfmt {
inline constexpr std::size_t header_size = 256;
inline constexpr Field oexp{2, 2};       // signed 16-bit exponent
inline constexpr Field onpts{4, 4};      // float point count
inline constexpr Field ofirst{8, 4};     // float
inline constexpr Field olast{12, 4};     // float
inline constexpr Field oxtype{16, 1};
inline constexpr Field oytype{17, 1};
inline constexpr Field oyear{18, 2};
inline constexpr Field omonth{20, 1};
inline constexpr Field oday{21, 1};
inline constexpr Field ohour{22, 1};
inline constexpr Field ominute{23, 1};
inline constexpr Field ores{24, 8};      // 7 characters and a NUL
inline constexpr Field opeakpt{32, 2};
inline constexpr Field onscans{34, 2};
inline constexpr Field ospare{36, 28};   // 7 floats
inline constexpr Field ocmnt{64, 130};
inline constexpr Field ocatxt{194, 30};
inline constexpr Field osubh1{224, sub::size};
inline constexpr std::size_t data_offset = header_size;

static_assert(fversn.end() == oexp.offset && oexp.end() == onpts.offset &&
              onpts.end() == ofirst.offset && ofirst.end() == olast.offset &&
              olast.end() == oxtype.offset && oxtype.end() == oytype.offset &&
              oytype.end() == oyear.offset && oyear.end() == omonth.offset &&
              omonth.end() == oday.offset && oday.end() == ohour.offset &&
              ohour.end() == ominute.offset && ominute.end() == ores.offset &&
              ores.end() == opeakpt.offset && opeakpt.end() == onscans.offset &&
              onscans.end() == ospare.offset && ospare.end() == ocmnt.offset &&
              ocmnt.end() == ocatxt.offset && ocatxt.end() == osubh1.offset &&
              osubh1.end() == header_size,
              "old-format fields must tile the 256-byte header");
}  // namespace oldfmt

// New-format header, 512 bytes, then one sub-file header; ordinates from
// byte 544 on.
namespace newfmt {
inline constexpr std::size_t header_size = 512;
inline constexpr Field fexper{2, 1};
inline constexpr Field fexp{3, 1};       // signed 8-bit exponent
inline constexpr Field fnpts{4, 4};      // signed 32-bit point count
inline constexpr Field ffirst{8, 8};     // double
inline constexpr Field flast{16, 8};     // double
inline constexpr Field fnsub{24, 4};
inline constexpr Field fxtype{28, 1};
inline constexpr Field fytype{29, 1};
inline constexpr Field fztype{30, 1};
inline constexpr Field fpost{31, 1};
inline constexpr Field fdate{32, 4};
inline constexpr Field fres{36, 9};
inline constexpr Field fsource{45, 9};
inline constexpr Field fpeakpt{54, 2};
inline constexpr Field fspare{56, 32};   // 8 floats
inline constexpr Field fcmnt{88, 130};
inline constexpr Field fcatxt{218, 30};
inline constexpr Field flogoff{248, 4};
inline constexpr Field fmods{252, 4};
inline constexpr Field fprocs{256, 1};
inline constexpr Field flevel{257, 1};
inline constexpr Field fsampin{258, 2};
inline constexpr Field ffactor{260, 4};
inline constexpr Field fmethod{264, 48};
inline constexpr Field fzinc{312, 4};
inline constexpr Field fwplanes{316, 4};
inline constexpr Field fwinc{320, 4};
inline constexpr Field fwtype{324, 1};
inline constexpr Field freserv{325, 187};
inline constexpr Field subheader{512, sub::size};
inline constexpr std::size_t data_offset = subheader.end();

static_assert(fversn.end() == fexper.offset && fexper.end() == fexp.offset &&
              fexp.end() == fnpts.offset && fnpts.end() == ffirst.offset &&
              ffirst.end() == flast.offset && flast.end() == fnsub.offset &&
              fnsub.end() == fxtype.offset && fxtype.end() == fytype.offset &&
              fytype.end() == fztype.offset && fztype.end() == fpost.offset &&
              fpost.end() == fdate.offset && fdate.end() == fres.offset &&
              fres.end() == fsource.offset && fsource.end() == fpeakpt.offset &&
              fpeakpt.end() == fspare.offset && fspare.end() == fcmnt.offset &&
              fcmnt.end() == fcatxt.offset && fcatxt.end() == flogoff.offset &&
              flogoff.end() == fmods.offset && fmods.end() == fprocs.offset &&
              fprocs.end() == flevel.offset && flevel.end() == fsampin.offset &&
              fsampin.end() == ffactor.offset && ffactor.end() == fmethod.offset &&
              fmethod.end() == fzinc.offset && fzinc.end() == fwplanes.offset &&
              fwplanes.end() == fwinc.offset && fwinc.end() == fwtype.offset &&
              fwtype.end() == freserv.offset && freserv.end() == header_size &&
              data_offset == 544,
              "new-format fields must tile the 512-byte header");
}  // namespace newfmt

// Little-endian field access. `p` points at the first byte of the field.
inline std::uint8_t get_u8(const byte* p) { return p[0]; }
inline std::int8_t get_i8(const byte* p) { return static_cast<std::int8_t>(p[0]); }

inline std::uint16_t get_u16_le(const byte* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t get_i16_le(const byte* p) {
  return static_cast<std::int16_t>(get_u16_le(p));
}
inline std::uint32_t get_u32_le(const byte* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t get_i32_le(const byte* p) {
  return static_cast<std::int32_t>(get_u32_le(p));
}
inline std::uint64_t get_u64_le(const byte* p) {
  return static_cast<std::uint64_t>(get_u32_le(p)) |
         (static_cast<std::uint64_t>(get_u32_le(p + 4)) << 32);
}
inline float get_f32_le(const byte* p) { return std::bit_cast<float>(get_u32_le(p)); }
inline double get_f64_le(const byte* p) { return std::bit_cast<double>(get_u64_le(p)); }

inline void put_u8(byte* p, std::uint8_t v) { p[0] = v; }
inline void put_u16_le(byte* p, std::uint16_t v) {
  p[0] = static_cast<byte>(v & 0xFFu);
  p[1] = static_cast<byte>(v >> 8);
}
inline void put_i16_le(byte* p, std::int16_t v) { put_u16_le(p, static_cast<std::uint16_t>(v)); }
inline void put_u32_le(byte* p, std::uint32_t v) {
  put_u16_le(p, static_cast<std::uint16_t>(v & 0xFFFFu));
  put_u16_le(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline void put_i32_le(byte* p, std::int32_t v) { put_u32_le(p, static_cast<std::uint32_t>(v)); }
inline void put_u64_le(byte* p, std::uint64_t v) {
  put_u32_le(p, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
  put_u32_le(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void put_f32_le(byte* p, float v) { put_u32_le(p, std::bit_cast<std::uint32_t>(v)); }
inline void put_f64_le(byte* p, double v) { put_u64_le(p, std::bit_cast<std::uint64_t>(v)); }

// Old-format 32-bit ordinates: the high 16-bit half comes first, each half
// least significant byte first (the value 0x12345678 is stored 34 12 78 56).
inline std::int32_t get_i32_old(const byte* p) {
  std::uint32_t high = get_u16_le(p);
  std::uint32_t low = get_u16_le(p + 2);
  return static_cast<std::int32_t>((high << 16) | low);
}
inline void put_i32_old(byte* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  put_u16_le(p, static_cast<std::uint16_t>(u >> 16));
  put_u16_le(p + 2, static_cast<std::uint16_t>(u & 0xFFFFu));
}

// How the ordinates of a file are stored.
enum class Ordinates {
  new_i32,  // signed 32-bit, least significant byte first
  old_i32,  // signed 32-bit, high 16-bit half first
  i16,      // signed 16-bit (TSPREC), either variant
  f32,      // IEEE single precision (new format, exponent byte 0x80)
};

// Bytes per stored ordinate.
constexpr std::size_t ordinate_size(Ordinates kind) {
  return kind == Ordinates::i16 ? 2 : 4;
}

// The stored integer of an integer ordinate encoding.
inline std::int32_t decode_int_ordinate(Ordinates kind, const byte* p) {
  switch (kind) {
    case Ordinates::old_i32:
      return get_i32_old(p);
    case Ordinates::i16:
      return get_i16_le(p);
    case Ordinates::new_i32:
    case Ordinates::f32:
      break;
  }
  return get_i32_le(p);
}

// The ordinate encoding a header selects.
Ordinates ordinate_kind(bool old_format, byte flags, int exponent);

}  // namespace spc
