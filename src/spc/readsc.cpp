#include "spc/readsc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "spc/spc_layout.h"
#include "textio/console.h"
#include "textio/file_open.h"
#include "textio/fpguard.h"
#include "textio/stops.h"

namespace spc {
namespace {

constexpr int reader_unit = 10;

// Fixed storage for the header and for blocks of ordinate bytes.
std::array<byte, newfmt::data_offset> header;
std::array<byte, 65536> block;

// Reads exactly n header bytes; a file that ends first, or a failing read,
// ends the run with its report.
void read_header_bytes(platform::InFile& file, byte* dst, std::size_t n, const std::string& name) {
  std::size_t got = 0;
  switch (file.read(dst, n, got)) {
    case platform::IoStatus::ok:
      return;
    case platform::IoStatus::end_of_file:
      textio::fileerror(6501, textio::Stmt::read, name);
    default:
      textio::fileerror(6500, textio::Stmt::read, name);
  }
}

// Raises the floating-point condition that a non-finite value stands for
// (NaN: invalid, infinity: overflow), so that the next fpcheck reports it.
void flag_nonfinite(double v) {
  if (std::isnan(v)) {
    std::feraiseexcept(FE_INVALID);
  } else if (std::isinf(v)) {
    std::feraiseexcept(FE_OVERFLOW);
  }
}

constexpr std::uint32_t f32_exponent = 0x7F800000u;
constexpr std::uint32_t f32_fraction = 0x007FFFFFu;

// A stored float widened to double. A NaN is returned as a quiet NaN without
// the conversion that would raise the invalid flag for a signalling one: the
// spare fields are passed through, not computed with.
double widen_quietly(std::uint32_t bits) {
  if ((bits & f32_exponent) == f32_exponent && (bits & f32_fraction) != 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return static_cast<double>(std::bit_cast<float>(bits));
}

// The value of one stored ordinate.
double ordinate(Ordinates kind, const byte* p, float s) {
  if (kind == Ordinates::f32) {
    const std::uint32_t bits = get_u32_le(p);
    if ((bits & f32_exponent) == f32_exponent) {
      std::feraiseexcept((bits & f32_fraction) != 0 ? FE_INVALID : FE_OVERFLOW);
    }
    return static_cast<double>(std::bit_cast<float>(bits));
  }
  const std::int32_t k = decode_int_ordinate(kind, p);
  return static_cast<float>(static_cast<double>(k) * static_cast<double>(s));
}

[[noreturn]] void too_few_points(const std::string& name) {
  std::string text = "File ";
  text += name;
  text += " has fewer than two points";
  textio::stoprun(text);
}

}  // namespace

void READSC(std::string_view name, double& lower, double& upper, std::int32_t capacity,
            std::span<double> x, std::span<double> y, double& spacing, std::int32_t& npts,
            double& spare1, double& spare2, std::span<char, 130> comment, std::int32_t& xtype,
            std::int32_t& ytype) {
  const float lo_s = static_cast<float>(lower);
  const float hi_s = static_cast<float>(upper);
  if (std::isnan(lo_s) || std::isnan(hi_s)) std::feraiseexcept(FE_INVALID);
  textio::fpcheck();

  platform::InFile file;
  const std::string opened = textio::open_old(file, name, reader_unit);

  read_header_bytes(file, header.data(), 2, opened);
  const byte flags = header[ftflgs.offset];
  const byte version = header[fversn.offset];

  // The flag test comes first, so that it also catches files with the most
  // significant byte first.
  if ((flags & refused_flags) != 0) {
    textio::conwrite("(' This file format is not supported')");
    textio::pauserun();
    textio::stoprun("Program terminating");
  }
  if (version == version_new_msb) {
    textio::conwrite(
        "(' new format(GRAMS) with MSB first',/,"
        "' this format is not presently supported in this program',/,"
        "' execution is terminating')");
    textio::stoprun("Hu-Oh &#&$!#^*");
  }
  const bool old = version == version_old;

  // The rest of the header, with the sub-file header in the new format.
  const std::size_t header_end = old ? oldfmt::header_size : newfmt::data_offset;
  read_header_bytes(file, header.data() + 2, header_end - 2, opened);
  const byte* h = header.data();

  const std::size_t spare_at = old ? oldfmt::ospare.offset : newfmt::fspare.offset;
  spare1 = widen_quietly(get_u32_le(h + spare_at));
  spare2 = widen_quietly(get_u32_le(h + spare_at + 4));
  std::memcpy(comment.data(), h + (old ? oldfmt::ocmnt.offset : newfmt::fcmnt.offset),
              comment.size());
  xtype = get_i8(h + (old ? oldfmt::oxtype.offset : newfmt::fxtype.offset));
  ytype = get_i8(h + (old ? oldfmt::oytype.offset : newfmt::fytype.offset));

  // Ordinate scale (float ordinates carry their values and need none).
  // Formed in double and then rounded, so that an exponent beyond the
  // single-precision range raises the overflow flag.
  const int exponent = old ? get_i16_le(h + oldfmt::oexp.offset) : get_i8(h + newfmt::fexp.offset);
  const Ordinates kind = ordinate_kind(old, flags, exponent);
  float s = 0.0f;
  if (kind != Ordinates::f32) {
    const int bias = kind == Ordinates::i16 ? 16 : 32;
    s = static_cast<float>(std::ldexp(1.0, exponent - bias));
    flag_nonfinite(s);
    textio::fpcheck();
  }

  // Spacing from the header. The point count is checked first: below two it
  // gives no spacing.
  double d = 0.0;     // new format: the spacing used below
  float d_s = 0.0f;   // old format: the spacing used below
  double first = 0.0;
  float first_s = 0.0f;
  float last_s = 0.0f;
  if (old) {
    const float onpts = get_f32_le(h + oldfmt::onpts.offset);
    first_s = get_f32_le(h + oldfmt::ofirst.offset);
    last_s = get_f32_le(h + oldfmt::olast.offset);
    if (textio::itrunc(onpts) < 2) too_few_points(opened);
    const double q = (static_cast<double>(last_s) - static_cast<double>(first_s)) /
                     (static_cast<double>(onpts) - 1.0);
    flag_nonfinite(q);
    d_s = static_cast<float>(q);
    textio::fpcheck();
    spacing = q;
  } else {
    const std::int32_t fnpts = get_i32_le(h + newfmt::fnpts.offset);
    if (fnpts < 2) too_few_points(opened);
    first = get_f64_le(h + newfmt::ffirst.offset);
    const double last = get_f64_le(h + newfmt::flast.offset);
    d = (last - first) / static_cast<double>(fnpts - 1);
    flag_nonfinite(d);
    first_s = static_cast<float>(first);
    last_s = static_cast<float>(last);
    textio::fpcheck();
    spacing = d;
  }

  // The window, in single precision.
  const float a = std::min(lo_s, hi_s);
  const float b = std::max(lo_s, hi_s);
  lower = a;
  const float wmin = std::max(a, std::min(first_s, last_s));
  const float wmax = std::min(b, std::max(first_s, last_s));

  // Capacity check: the number of points the window needs.
  const float width = wmax - wmin;
  const double span_steps =
      old ? static_cast<double>(std::fabs(width / d_s)) : std::fabs(static_cast<double>(width) / d);
  textio::fpcheck();
  const std::int32_t steps = textio::itrunc(span_steps);
  if (steps == std::numeric_limits<std::int32_t>::max()) {
    // One more would leave the 32-bit range.
    std::feraiseexcept(FE_INVALID);
    textio::fpcheck();
  }
  const std::int32_t required = steps + 1;
  if (capacity < required) {
    textio::conwrite(
        "(/,/,' Error in READSC --- Data requested exceeds array size',/,"
        "' Array size = ',I8,/,' Required size = ',I8)",
        {capacity, required});
    textio::stoprun("Program Terminated");
  }

  // Point loop over the stored ordinates, block by block, until the file ends
  // or the window has been passed. The header's point count does not bound
  // it; the arrays do, in case rounding lets one point more into the window.
  const std::size_t bound =
      std::min({static_cast<std::size_t>(capacity), x.size(), y.size()});
  const std::size_t size = ordinate_size(kind);
  std::size_t count = 0;
  double index = 0.0;  // i - 1 for point i
  bool passed = false;
  while (!passed) {
    std::size_t got = 0;
    const platform::IoStatus status = file.read(block.data(), block.size(), got);
    if (status == platform::IoStatus::error) {
      textio::fileerror(6500, textio::Stmt::read, opened);
    }
    const std::size_t values = got / size;  // a value cut off by the end is not read
    for (std::size_t v = 0; v < values; ++v, index += 1.0) {
      bool inside = false;
      double xv = 0.0;
      if (old) {
        const float xs = static_cast<float>(index * static_cast<double>(d_s) +
                                            static_cast<double>(first_s));
        inside = wmin <= xs && xs <= wmax;
        xv = xs;
      } else {
        xv = index * d + first;
        inside = static_cast<double>(wmin) <= xv && xv <= static_cast<double>(wmax);
      }
      if (!inside) {
        if (count > 0) {
          passed = true;
          break;
        }
        continue;
      }
      if (count == bound) {
        passed = true;
        break;
      }
      x[count] = xv;
      y[count] = ordinate(kind, block.data() + v * size, s);
      ++count;
    }
    textio::fpcheck();
    if (status == platform::IoStatus::end_of_file) break;
  }

  if (count < 2) too_few_points(opened);
  npts = static_cast<std::int32_t>(count);
  file.close();
}

}  // namespace spc
