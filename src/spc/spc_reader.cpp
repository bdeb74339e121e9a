#include "spc/spc_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/file_errors.h"
#include "core/fp_guard.h"
#include "core/report_numbers.h"
#include "platform/platform.h"
#include "spc/spc_layout.h"

namespace spc {
namespace {

static_assert(newfmt::data_offset <= read_block_size && oldfmt::header_size <= read_block_size);
// Reads exactly n header bytes; a file that ends first, or a failing read,
// ends the run with its report.
void read_header_bytes(ByteSource& source, byte* dst, std::size_t n, std::string_view name) {
  std::size_t got = 0;
  switch (source.read(dst, n, got)) {
    case platform::IoStatus::ok:
      return;
    case platform::IoStatus::end_of_file:
      throw core::FileError(std::string(name), core::FileError::Operation::read,
                            core::FileError::Cause::end_of_file);
    default:
      throw core::FileError(std::string(name), core::FileError::Operation::read,
                            core::FileError::Cause::read_failed);
  }
}

// Reports the floating-point condition that a non-finite value stands for
// (NaN: invalid, infinity: overflow), with any raised flag.
void check_finite(double v) { core::fpcheck_with(std::isinf(v), std::isnan(v)); }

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

// Non-finite stored floats seen in a block: they stand for the invalid
// (NaN) and overflow (infinity) conditions, reported with the block.
struct NonFinite {
  bool nan = false;
  bool inf = false;
};

// The value of one stored ordinate.
double ordinate(Ordinates kind, const byte* p, float s, NonFinite& seen) {
  if (kind == Ordinates::f32) {
    const std::uint32_t bits = get_u32_le(p);
    if ((bits & f32_exponent) == f32_exponent) {
      if ((bits & f32_fraction) != 0) {
        seen.nan = true;
        return std::numeric_limits<double>::quiet_NaN();
      }
      seen.inf = true;
    }
    return static_cast<double>(std::bit_cast<float>(bits));
  }
  const std::int32_t k = decode_int_ordinate(kind, p);
  return static_cast<float>(static_cast<double>(k) * static_cast<double>(s));
}

[[noreturn]] void too_few_points(double points, std::string_view name) {
  throw core::RangeError(core::RangeError::What::input_points, points, 2.0, std::string(name));
}

// SPC y-type codes (stored as a signed byte) that are not absorbance.
constexpr std::int32_t ytype_interferogram = 1;
constexpr std::int32_t ytype_transmittance = -128;  // 128 as a byte
constexpr std::int32_t ytype_reflectance = -127;    // 129 as a byte

// Refuses the layouts this reader does not take. The flag test comes first,
// so that it also catches files with the most significant byte first.
void refuse_unsupported(byte flags, byte version, std::string_view name) {
  if ((flags & refused_flags) != 0) {
    throw core::FormatError(core::FormatError::Refusal::unsupported, std::string(name),
                            "this file format is not supported");
  }
  if (version == version_new_msb) {
    throw core::FormatError(core::FormatError::Refusal::msb_first, std::string(name),
                            "new format with the most significant byte first is not supported");
  }
}

// The header fields the spectrum carries through unchanged: the first two
// spare values, the comment bytes and the type codes.
void copy_header_fields(const byte* h, bool old, core::Spectrum& spectrum) {
  const std::size_t spare_at = old ? oldfmt::ospare.offset : newfmt::fspare.offset;
  spectrum.spare1 = widen_quietly(get_u32_le(h + spare_at));
  spectrum.spare2 = widen_quietly(get_u32_le(h + spare_at + 4));
  std::memcpy(spectrum.comment.data(), h + (old ? oldfmt::ocmnt.offset : newfmt::fcmnt.offset),
              spectrum.comment.size());
  spectrum.xtype = get_i8(h + (old ? oldfmt::oxtype.offset : newfmt::fxtype.offset));
  spectrum.ytype = get_i8(h + (old ? oldfmt::oytype.offset : newfmt::fytype.offset));
}

// How the ordinates are stored, and the factor of an integer ordinate.
struct OrdinateEncoding {
  Ordinates kind = Ordinates::f32;
  float factor = 0.0f;  // unused for float ordinates, which carry their values
};

// The factor is formed in double and then rounded, so that an exponent
// beyond the single-precision range raises the overflow flag.
OrdinateEncoding ordinate_encoding(const byte* h, bool old, byte flags) {
  const int exponent = old ? get_i16_le(h + oldfmt::oexp.offset) : get_i8(h + newfmt::fexp.offset);
  OrdinateEncoding encoding;
  encoding.kind = ordinate_kind(old, flags, exponent);
  if (encoding.kind != Ordinates::f32) {
    const int bias = encoding.kind == Ordinates::i16 ? 16 : 32;
    encoding.factor = static_cast<float>(std::ldexp(1.0, exponent - bias));
    check_finite(encoding.factor);
  }
  return encoding;
}

// Where the stored points lie. The old format places them in single
// precision from its float header fields, the new one in double precision;
// both keep the first and last abscissae in single precision for the window.
struct Abscissae {
  bool old = false;
  double first = 0.0;      // new format: first abscissa and spacing
  double spacing = 0.0;
  float spacing_s = 0.0f;  // old format: the spacing in single precision
  float first_s = 0.0f;    // both: first and last abscissae in single precision
  float last_s = 0.0f;

  // The signed step between neighbouring points, in the precision used.
  double step() const { return old ? static_cast<double>(spacing_s) : spacing; }
  // The abscissa of the point `index` places after the first.
  double at(double index) const {
    if (old) {
      return static_cast<float>(index * static_cast<double>(spacing_s) +
                                static_cast<double>(first_s));
    }
    return index * spacing + first;
  }
};

// The spacing from the header's point count and first and last abscissae,
// recorded in spectrum.spacing. The point count is checked first: below two
// it gives no spacing.
Abscissae header_abscissae(const byte* h, bool old, std::string_view name,
                           core::Spectrum& spectrum) {
  Abscissae a;
  a.old = old;
  if (old) {
    const float onpts = get_f32_le(h + oldfmt::onpts.offset);
    a.first_s = get_f32_le(h + oldfmt::ofirst.offset);
    a.last_s = get_f32_le(h + oldfmt::olast.offset);
    if (core::itrunc(onpts) < 2) too_few_points(onpts, name);
    const double q = (static_cast<double>(a.last_s) - static_cast<double>(a.first_s)) /
                     (static_cast<double>(onpts) - 1.0);
    a.spacing_s = static_cast<float>(q);
    check_finite(q);
    spectrum.spacing = q;
  } else {
    const std::int32_t fnpts = get_i32_le(h + newfmt::fnpts.offset);
    if (fnpts < 2) too_few_points(fnpts, name);
    a.first = get_f64_le(h + newfmt::ffirst.offset);
    const double last = get_f64_le(h + newfmt::flast.offset);
    a.spacing = (last - a.first) / static_cast<double>(fnpts - 1);
    a.first_s = static_cast<float>(a.first);
    a.last_s = static_cast<float>(last);
    check_finite(a.spacing);
    spectrum.spacing = a.spacing;
  }
  return a;
}

// The wavenumbers kept: the caller's limits cut to the file's range, in
// single precision.
struct KeptRange {
  float low = 0.0f;
  float high = 0.0f;

  // Whether abscissa x is kept, compared in the precision the format
  // places its points in.
  bool holds(double x, bool old) const {
    if (old) {
      const auto xs = static_cast<float>(x);
      return low <= xs && xs <= high;
    }
    return static_cast<double>(low) <= x && x <= static_cast<double>(high);
  }
};

KeptRange kept_range(float limit_a, float limit_b, const Abscissae& a) {
  const float lower = std::min(limit_a, limit_b);
  const float upper = std::max(limit_a, limit_b);
  return {std::max(lower, std::min(a.first_s, a.last_s)),
          std::min(upper, std::max(a.first_s, a.last_s))};
}

// Refuses (core::CapacityError) a range that needs more points than
// `capacity`.
void require_capacity(const KeptRange& range, const Abscissae& a, std::int32_t capacity) {
  const float width = range.high - range.low;
  const double span_steps = a.old ? static_cast<double>(std::fabs(width / a.spacing_s))
                                  : std::fabs(static_cast<double>(width) / a.spacing);
  core::fpcheck();
  const std::int32_t steps = core::itrunc(span_steps);
  // One more would leave the 32-bit range.
  core::fpcheck_with(false, steps == std::numeric_limits<std::int32_t>::max());
  const std::int32_t required = steps + 1;
  if (capacity < required) {
    throw core::CapacityError(core::CapacityError::Stage::read, required, capacity);
  }
}

// Reads the stored ordinates block by block into spectrum.x and spectrum.y
// (at most `bound` points), keeping those inside `range`, until the file
// ends or the range has been passed, and returns how many were kept. The
// header's point count does not bound the loop; `bound` does, in case
// rounding lets one point more into the range. A NaN or infinite stored
// float is the floating-point failure it stands for unless `keep_non_finite`.
std::size_t read_points(ByteSource& source, std::string_view name, const Abscissae& a,
                        const KeptRange& range, OrdinateEncoding encoding, std::size_t bound,
                        bool keep_non_finite, std::span<unsigned char, read_block_size> block,
                        core::Spectrum& spectrum) {
  const double step = a.step();
  const std::size_t size = ordinate_size(encoding.kind);
  std::size_t count = 0;
  double index = 0.0;  // i - 1 for point i
  bool passed = false;
  while (!passed) {
    std::size_t got = 0;
    const platform::IoStatus status = source.read(block.data(), block.size(), got);
    if (status == platform::IoStatus::error) {
      throw core::FileError(std::string(name), core::FileError::Operation::read,
                            core::FileError::Cause::read_failed);
    }
    const std::size_t values = got / size;  // a value cut off by the end is not read
    NonFinite seen;
    for (std::size_t v = 0; v < values; ++v, index += 1.0) {
      const double xv = a.at(index);
      if (!range.holds(xv, a.old)) {
        // The abscissae move monotonically: once past the far end of the
        // range in the direction of travel, no further point can be stored.
        const bool beyond = step > 0.0   ? !(xv <= static_cast<double>(range.high))
                            : step < 0.0 ? !(xv >= static_cast<double>(range.low))
                                         : true;
        if (count > 0 || beyond) {
          passed = true;
          break;
        }
        continue;
      }
      if (count == bound) {
        passed = true;
        break;
      }
      spectrum.x[count] = xv;
      spectrum.y[count] = ordinate(encoding.kind, block.data() + v * size, encoding.factor, seen);
      ++count;
    }
    core::fpcheck_with(seen.inf && !keep_non_finite, seen.nan && !keep_non_finite);
    if (status == platform::IoStatus::end_of_file) break;
  }
  return count;
}

}  // namespace

void read_spc(ByteSource& source, std::string_view opened, ReadLimits limits,
                   std::int32_t capacity, std::span<unsigned char, read_block_size> block,
                   core::Spectrum& spectrum) {
  core::fpclear();
  const float lower = static_cast<float>(limits.lower);
  const float upper = static_cast<float>(limits.upper);
  core::fpcheck_with(false, std::isnan(lower) || std::isnan(upper));

  byte* const header = block.data();
  read_header_bytes(source, header, 2, opened);
  const byte flags = header[ftflgs.offset];
  refuse_unsupported(flags, header[fversn.offset], opened);
  const bool old = header[fversn.offset] == version_old;

  // The rest of the header, with the sub-file header in the new format.
  const std::size_t header_end = old ? oldfmt::header_size : newfmt::data_offset;
  read_header_bytes(source, header + 2, header_end - 2, opened);
  copy_header_fields(header, old, spectrum);
  const OrdinateEncoding encoding = ordinate_encoding(header, old, flags);
  const Abscissae abscissae = header_abscissae(header, old, opened, spectrum);

  const KeptRange range = kept_range(lower, upper, abscissae);
  require_capacity(range, abscissae, capacity);

  const std::size_t bound = std::min(
      {static_cast<std::size_t>(std::max(capacity, 0)), spectrum.x.size(), spectrum.y.size()});
  const std::size_t count =
      read_points(source, opened, abscissae, range, encoding, bound, limits.keep_non_finite, block,
                  spectrum);
  if (count < 2) too_few_points(static_cast<double>(count), opened);
  spectrum.npts = static_cast<std::int32_t>(count);
}

void require_absorbance(const core::Spectrum& spectrum, std::string_view name) {
  const char* holds = nullptr;
  switch (spectrum.ytype) {
    case ytype_interferogram: holds = "holds an interferogram, not absorbance"; break;
    case ytype_transmittance: holds = "holds transmittance, not absorbance"; break;
    case ytype_reflectance: holds = "holds reflectance, not absorbance"; break;
    default: return;
  }
  throw core::FormatError(core::FormatError::Refusal::not_absorbance, std::string(name), holds);
}

void read_spc(std::string_view directory, std::string_view name, ReadLimits limits,
            std::int32_t capacity, std::span<unsigned char, read_block_size> block,
            core::Spectrum& spectrum) {
  platform::InFile file;
  const platform::OpenStatus status = file.open(platform::join_path(directory, name));
  if (status != platform::OpenStatus::ok) throw core::open_error(status, std::string(name));
  FileSource source(file);
  read_spc(source, name, limits, capacity, block, spectrum);
}

}  // namespace spc
