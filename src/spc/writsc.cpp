#include "spc/writsc.h"

#include <algorithm>
#include <array>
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

// Fixed storage for the header and for blocks of encoded ordinates.
std::array<byte, oldfmt::header_size> header;
std::array<byte, 65536> block;

// A failed write or close ends the run: a full disk, or a refused write.
void check_written(platform::IoStatus status, const std::string& name) {
  if (status == platform::IoStatus::ok) return;
  textio::fileerror(status == platform::IoStatus::disk_full ? 6422 : 6421, textio::Stmt::write,
                    name);
}

void write_bytes(platform::OutFile& file, const byte* data, std::size_t n,
                 const std::string& name) {
  check_written(file.write(data, n), name);
}

// Largest ordinate magnitude. A NaN or infinite ordinate raises the
// condition it stands for, reported before anything is written.
double largest_magnitude(std::span<const double> y) {
  double ymax = 0.0;
  for (double v : y) {
    const double a = std::fabs(v);
    if (std::isnan(a)) {
      std::feraiseexcept(FE_INVALID);
    } else if (a > ymax) {
      ymax = a;
    }
  }
  if (std::isinf(ymax)) std::feraiseexcept(FE_OVERFLOW);
  return ymax;
}

// Power-of-two exponent that keeps every ordinate / 2^(e-32) below 2^31;
// 0 when there is no nonzero ordinate.
std::int16_t ordinate_exponent(double ymax) {
  if (ymax == 0.0) return 0;
  const std::int32_t t = textio::itrunc(std::log(2.0 * ymax) / std::log(2.0));
  if (t < std::numeric_limits<std::int16_t>::min() ||
      t >= std::numeric_limits<std::int16_t>::max()) {
    std::feraiseexcept(FE_INVALID);
    textio::fpcheck();
  }
  return static_cast<std::int16_t>(t + 1);
}

}  // namespace

void WRITSC(std::string_view name, std::int32_t unit, std::string_view comment,
            std::int32_t xtype, std::int32_t ytype, double res, std::int32_t n, double spare,
            std::span<const double> x, std::span<const double> y) {
  const std::size_t count =
      n <= 0 ? 0 : std::min({static_cast<std::size_t>(n), x.size(), y.size()});
  const platform::LocalTime now = platform::local_time();

  const double ymax = largest_magnitude(y.first(count));
  textio::fpcheck();
  const std::int16_t e = ordinate_exponent(ymax);
  // Formed in double and then rounded, so that an exponent beyond the
  // single-precision range raises the overflow flag.
  const float s = static_cast<float>(std::ldexp(1.0, e - 32));
  if (s == 0.0f && ymax > 0.0) {
    // The scale underflowed: dividing the largest ordinate by it would.
    std::feraiseexcept(FE_DIVBYZERO);
  }

  byte* h = header.data();
  header.fill(0);
  put_u8(h + ftflgs.offset, 0x00);
  put_u8(h + fversn.offset, version_old);
  put_i16_le(h + oldfmt::oexp.offset, e);
  put_f32_le(h + oldfmt::onpts.offset, static_cast<float>(count));
  put_f32_le(h + oldfmt::ofirst.offset, count == 0 ? 0.0f : static_cast<float>(x[0]));
  put_f32_le(h + oldfmt::olast.offset, count == 0 ? 0.0f : static_cast<float>(x[count - 1]));
  put_u8(h + oldfmt::oxtype.offset, static_cast<std::uint8_t>(static_cast<std::uint32_t>(xtype)));
  put_u8(h + oldfmt::oytype.offset, static_cast<std::uint8_t>(static_cast<std::uint32_t>(ytype)));
  put_u16_le(h + oldfmt::oyear.offset, static_cast<std::uint16_t>(static_cast<unsigned>(now.year)));
  put_u8(h + oldfmt::omonth.offset, static_cast<std::uint8_t>(static_cast<unsigned>(now.month)));
  put_u8(h + oldfmt::oday.offset, static_cast<std::uint8_t>(static_cast<unsigned>(now.day)));
  put_u8(h + oldfmt::ohour.offset, static_cast<std::uint8_t>(static_cast<unsigned>(now.hour)));
  put_u8(h + oldfmt::ominute.offset, static_cast<std::uint8_t>(static_cast<unsigned>(now.minute)));

  // Resolution text: seven characters, then the NUL already in place.
  std::array<char, 7> res_text{};
  textio::txtwrite("(F7.3)", res, res_text);
  std::memcpy(h + oldfmt::ores.offset, res_text.data(), res_text.size());

  // opeakpt, onscans, spare elements 2 to 7 and ocatxt stay zero.
  put_f32_le(h + oldfmt::ospare.offset, static_cast<float>(spare));
  if (!comment.empty()) {
    std::memcpy(h + oldfmt::ocmnt.offset, comment.data(),
                std::min(comment.size(), oldfmt::ocmnt.size));
  }
  put_u8(h + oldfmt::osubh1.offset + sub::subflgs.offset, 0x81);
  put_u8(h + oldfmt::osubh1.offset + sub::subexp.offset, 0xFE);
  textio::fpcheck();

  platform::OutFile file;
  const std::string opened = textio::open_new(file, name, unit);
  write_bytes(file, h, header.size(), opened);

  const double scale = static_cast<double>(s);
  std::size_t filled = 0;
  for (std::size_t i = 0; i < count; ++i) {
    put_i32_old(block.data() + filled, textio::itrunc(y[i] / scale));
    filled += 4;
    if (filled == block.size()) {
      textio::fpcheck();
      write_bytes(file, block.data(), filled, opened);
      filled = 0;
    }
  }
  textio::fpcheck();
  if (filled > 0) write_bytes(file, block.data(), filled, opened);

  check_written(file.close(), opened);
}

}  // namespace spc
