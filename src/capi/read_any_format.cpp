// Reading spectrum files of any format, their warnings, and ordinates
// converted into absorbance.
#include <cmath>
#include <cstdint>
#include <limits>

#include "context.h"
#include "guarded_call.h"
#include "readers/file_spectrum.h"
#include "readers/file_formats.h"
#include "readers/ordinate_units.h"

namespace {

using capi::require;

// The ordinate kind a units name gives, as ftsd_file_spectrum names them.
readers::Ordinate ordinate_of_name(const char* units) {
  require(units != nullptr, "units must not be null");
  // The name must match exactly, case included. A kind missing from this list ends in the error
  // below, whose text spells the names out separately, so the two change together.
  for (readers::Ordinate o :
       {readers::Ordinate::absorbance, readers::Ordinate::transmittance,
        readers::Ordinate::transmittance_percent, readers::Ordinate::absorbance_coefficient}) {
    if (readers::ordinate_name(o) == units) return o;
  }
  throw core::ArgumentError(
      "units must be absorbance, transmittance, transmittance-percent or absorbance-coefficient");
}

// Converts y[0..n-1] of kind `ordinate` into absorbance at out; a
// transmittance at or below zero, which has none, is refused.
void convert_to_absorbance(readers::Ordinate ordinate, const double* y, std::size_t n, double* out) {
  // Each value is checked just before it is converted, so a refusal at index i leaves out[0] to
  // out[i-1] already written. With y = {0.5, 0} as transmittance, out[0] is filled and the second
  // value throws.
  for (std::size_t i = 0; i < n; ++i) {
    require(std::isfinite(y[i]), "ordinates must be finite");
    require(!readers::is_transmittance(ordinate) || y[i] > 0.0,
            "a transmittance at or below 0 has no absorbance (reduce it as transmittance)");
    out[i] = readers::absorbance_of(ordinate, y[i]);
  }
}

// A file's ordinates as absorbance for showing: NaN where a transmittance
// has none.
void file_absorbance(const readers::FileSpectrum& f, double* out) {
  const bool transmittance = readers::is_transmittance(f.ordinate);
  for (std::size_t i = 0; i < f.y.size(); ++i) {
    // Written as !(y > 0) so that a NaN transmittance also gives NaN, where y <= 0 would let it
    // through to the conversion.
    out[i] = transmittance && !(f.y[i] > 0.0) ? std::numeric_limits<double>::quiet_NaN()
                                               : readers::absorbance_of(f.ordinate, f.y[i]);
  }
}

}  // namespace

extern "C" {

ftsd_status ftsd_read(ftsd_context* ctx, const char* path, ftsd_file_spectrum* out) {
  return ftsd_read_block(ctx, path, 0, out);
}

ftsd_status ftsd_read_block(ftsd_context* ctx, const char* path, int32_t block, ftsd_file_spectrum* out) {
  return capi::guarded(ctx, [&] {
    // Cleared before the arguments are checked, so a refused call does not keep the warnings of an
    // earlier one.
    ctx->warnings.clear();
    require(path != nullptr && out != nullptr, "path and out must not be null");
    *out = ftsd_file_spectrum{};
    require(path[0] != '\0', "path must not be empty");
    require(block >= 0, "block must be 0 (the first spectrum) or more");
    // A reference into the context, not a local: out is given pointers into this storage, and the
    // next read replaces it.
    readers::FileSpectrum& f = ctx->file;
    // Emptied before reading, so a failed read does not leave the previous file's spectrum behind.
    f = readers::FileSpectrum{};
    ctx->file_absorbance.clear();
    f = readers::read_spectrum("", path, readers::ReadChoice{block});
    // The count is handed out as a 32-bit integer, so a larger one is refused before the cast.
    require(f.x.size() <= static_cast<std::size_t>(INT32_MAX), "the file holds too many points");
    ctx->file_absorbance.resize(f.y.size());
    file_absorbance(f, ctx->file_absorbance.data());
    ctx->warnings = f.warnings;
    out->x = f.x.data();
    out->y = f.y.data();
    out->absorbance = ctx->file_absorbance.data();
    out->n = static_cast<std::int32_t>(f.x.size());
    // The spacing comes from the header of an SPC file; for other formats it is reported as 0.
    out->spacing = f.format == readers::Format::spc ? f.header_spacing : 0.0;
    out->x_units = "cm-1";
    out->y_units = readers::ordinate_name(f.ordinate).data();
    out->format = readers::format_name(f.format).data();
    out->title = f.title.c_str();
  });
}

// The table's texts are literals: their data are NUL-terminated.
const char* ftsd_format_name(int index) {
  const auto formats = readers::file_formats();
  // An index outside the table gives null, so a caller can list the formats by counting up from 0
  // until null comes back.
  return index < 0 || static_cast<std::size_t>(index) >= formats.size()
             ? nullptr
             : formats[static_cast<std::size_t>(index)].name.data();
}

const char* ftsd_format_label(int index) {
  const auto formats = readers::file_formats();
  return index < 0 || static_cast<std::size_t>(index) >= formats.size()
             ? nullptr
             : formats[static_cast<std::size_t>(index)].label.data();
}

const char* ftsd_format_suffix(int index, int suffix) {
  const auto formats = readers::file_formats();
  if (index < 0 || static_cast<std::size_t>(index) >= formats.size() || suffix < 0) return nullptr;
  const auto& suffixes = formats[static_cast<std::size_t>(index)].suffixes;
  if (static_cast<std::size_t>(suffix) >= suffixes.size()) return nullptr;
  const std::string_view s = suffixes[static_cast<std::size_t>(suffix)];
  // An empty suffix reads as none, like an index past the end.
  return s.empty() ? nullptr : s.data();
}

int32_t ftsd_warning_count(const ftsd_context* ctx) {
  return ctx == nullptr ? 0 : static_cast<int32_t>(ctx->warnings.size());
}

const char* ftsd_warning_text(const ftsd_context* ctx, int32_t index) {
  if (ctx == nullptr || index < 0 || static_cast<std::size_t>(index) >= ctx->warnings.size()) {
    return nullptr;
  }
  // The text belongs to the context's list and lasts only until that list is next changed.
  return ctx->warnings[static_cast<std::size_t>(index)].c_str();
}

ftsd_status ftsd_to_absorbance(ftsd_context* ctx, const char* units, const double* y, int32_t n,
                               double* out) {
  return capi::guarded(ctx, [&] {
    require(y != nullptr && out != nullptr, "y and out must not be null");
    require(n >= 0, "n must not be negative");
    // The units name is resolved before the first value, so a wrong one leaves out untouched and
    // is refused even when n is 0.
    convert_to_absorbance(ordinate_of_name(units), y, static_cast<std::size_t>(n), out);
  });
}

}  // extern "C"
