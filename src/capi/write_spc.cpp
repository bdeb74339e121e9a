// Writing SPC files, to a path or into the caller's buffer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "checked_spectrum.h"
#include "context.h"
#include "core/capacity.h"
#include "core/spectrum.h"
#include "guarded_call.h"
#include "platform/platform.h"
#include "spc/spc_writer.h"

namespace {

using capi::require;

// The date and time a written header records: the options' own, or the
// local time now for year 0.
platform::LocalTime recorded_time(const ftsd_write_options& o) {
  // Year 0 is tested before the ranges, so the month, day, hour and minute of such options are
  // ignored, whatever they hold.
  if (o.year == 0) return platform::local_time();
  require(o.year >= 1 && o.year <= 65535 && o.month >= 1 && o.month <= 12 && o.day >= 1 &&
              o.day <= 31 && o.hour >= 0 && o.hour <= 23 && o.minute >= 0 && o.minute <= 59,
          "date or time out of range");
  return platform::LocalTime{o.year, o.month, o.day, o.hour, o.minute};
}

// Checks the points and options of a write and lays out the spectrum.
core::Spectrum output_spectrum(ftsd_context* ctx, const double* x, const double* y, std::int32_t n,
                               double resolution, const ftsd_write_options* options,
                               platform::LocalTime& when) {
  // Every check, including the one in recorded_time, comes before the first change to ctx, so a
  // refused call leaves write_x and write_y as they were.
  require(x != nullptr && y != nullptr, "x and y must not be null");
  require(n >= 1 && n <= core::max_points, "n must lie in 1..FTSD_MAX_POINTS");
  require(std::isfinite(resolution), "resolution must be finite");
  require(capi::all_finite(x, n), "wavenumbers must be finite");
  ftsd_write_options defaults;
  ftsd_write_options_init(&defaults);
  const ftsd_write_options& o = options != nullptr ? *options : defaults;
  require(o.size == sizeof(ftsd_write_options),
          "write options not filled by ftsd_write_options_init");
  // A comment_size of -1 cast to size_t means that the comment ends at its first null character.
  // With a null comment it is accepted and means no comment, just like size 0.
  require(o.comment != nullptr || o.comment_size == 0 || o.comment_size == static_cast<size_t>(-1),
          "comment is null but comment_size is not 0");
  require(std::isfinite(o.spare1), "spare1 must be finite");
  require(o.xtype >= -128 && o.xtype <= 255 && o.ytype >= -128 && o.ytype <= 255,
          "type codes must fit one byte");
  when = recorded_time(o);
  const std::size_t count = static_cast<std::size_t>(n);
  // Both arrays are copied into buffers that the context owns, and the spectrum is filled from
  // those. The next write through the same context overwrites them.
  ctx->write_x.assign(x, x + count);
  ctx->write_y.assign(y, y + count);
  core::Spectrum s;
  s.x = ctx->write_x;
  s.y = ctx->write_y;
  s.npts = n;
  if (o.comment != nullptr) {
    std::size_t size = o.comment_size;
    if (size == static_cast<size_t>(-1)) {
      // The scan stops at the capacity of the comment field, so at most that many characters are
      // read even if no terminator turns up.
      size = 0;
      while (size < s.comment.size() && o.comment[size] != '\0') ++size;
    }
    // A longer comment is cut to the field's size. With an explicit size the bytes are copied as
    // they are, embedded null characters included.
    std::memcpy(s.comment.data(), o.comment, std::min(size, s.comment.size()));
  }
  s.spare1 = o.spare1;
  s.xtype = o.xtype;
  s.ytype = o.ytype;
  return s;
}

}  // namespace

extern "C" {

void ftsd_write_options_init(ftsd_write_options* o) {
  if (o == nullptr) return;
  *o = ftsd_write_options{};
  // output_spectrum refuses options whose size differs from its own sizeof, so a caller's struct
  // has to be filled here first.
  o->size = sizeof(ftsd_write_options);
  o->xtype = core::xtype_wavenumber;
  o->ytype = core::ytype_absorbance;
}

ftsd_status ftsd_write_spc(ftsd_context* ctx, const char* path, const double* x, const double* y,
                           int32_t n, double resolution, const ftsd_write_options* options) {
  return capi::guarded(ctx, [&] {
    require(path != nullptr && path[0] != '\0', "path must not be null or empty");
    platform::LocalTime when{};
    const core::Spectrum s = output_spectrum(ctx, x, y, n, resolution, options, when);
    // The buffer is sized only after output_spectrum has accepted n, so written_size never sees a
    // count outside 1..core::max_points.
    ctx->bytes.resize(spc::written_size(n));
    spc::write_spc("", path, s, resolution, when, ctx->bytes);
  });
}

ftsd_status ftsd_encode_spc(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                            double resolution, const ftsd_write_options* options, void* buffer,
                            size_t capacity, size_t* size) {
  return capi::guarded(ctx, [&] {
    require(size != nullptr, "size must not be null");
    *size = 0;
    // From here on *size is 0, and it stays 0 if an argument is refused before the needed size is
    // known.
    platform::LocalTime when{};
    const core::Spectrum s = output_spectrum(ctx, x, y, n, resolution, options, when);
    const std::size_t needed = spc::written_size(n);
    *size = needed;
    // This is the size query: a null buffer with capacity 0 succeeds with *size set and encodes
    // nothing. The points and options have been checked by then, so a query fails on the same bad
    // input as a real call.
    if (buffer == nullptr) {
      require(capacity == 0, "buffer is null but capacity is not 0");
      return;
    }
    // The needed size is already in *size, so the caller can allocate that much and call again.
    // Nothing has been written to the buffer at this point.
    if (capacity < needed) {
      throw capi::BufferTooSmall{};
    }
    spc::encode_spc(s, resolution, when,
                    std::span<unsigned char>(static_cast<unsigned char*>(buffer), capacity));
  });
}

}  // extern "C"
