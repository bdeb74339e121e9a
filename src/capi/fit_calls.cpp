#include "fit_calls.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "checked_settings.h"
#include "checked_spectrum.h"
#include "guarded_call.h"
#include "transform/apodization.h"
#include "transform/line_shape_model.h"

namespace capi {
namespace {

// The bytes of the caller's options that an older, smaller structure of
// `size` bytes holds: its members up to the last one whose end, rounded up
// to the structure's alignment, is that size (the fewest such: what lies
// beyond a structure's last member is padding, not the next member). 0 for
// a size no such structure has.
std::size_t older_members_bytes(std::size_t size) {
  constexpr std::size_t align = alignof(ftsd_match_options);
  std::size_t offset = 0, bytes = 0;
  // Member 0 is the size itself: a structure has at least one more.
  for (std::int32_t i = 1; ftsd_struct_member("ftsd_match_options", i, &offset, &bytes) != nullptr; ++i) {
    const std::size_t end = offset + bytes;
    if ((end + align - 1) / align * align == size) return end;
  }
  return 0;
}

// The caller's options as this header lays them out: this header's own
// size as it is; an older, smaller structure's members copied over the
// defaults, which the members it lacks keep. Reads no byte past the
// caller's size.
ftsd_match_options grown_options(const ftsd_match_options* given) {
  std::size_t size = 0;
  std::memcpy(&size, given, sizeof size);
  if (size == sizeof(ftsd_match_options)) return *given;
  const std::size_t bytes = size < sizeof(ftsd_match_options) ? older_members_bytes(size) : 0;
  require(bytes > 0, "options not filled by ftsd_match_options_init");
  ftsd_match_options o;
  ftsd_match_options_init(&o);
  constexpr std::size_t first = offsetof(ftsd_match_options, window_low);
  std::memcpy(reinterpret_cast<unsigned char*>(&o) + first, reinterpret_cast<const unsigned char*>(given) + first,
              bytes - first);
  return o;
}

// The line-shape ranges of the options in the table's order: low, high.
struct ShapeFields {
  double ftsd_match_options::*low;
  double ftsd_match_options::*high;
  const char* names;
};
constexpr ShapeFields shape_fields[] = {
    {&ftsd_match_options::fov_min, &ftsd_match_options::fov_max, "fov_min and fov_max"},
    {&ftsd_match_options::phase_min, &ftsd_match_options::phase_max, "phase_min and phase_max"},
    {&ftsd_match_options::modulation_loss_min, &ftsd_match_options::modulation_loss_max,
     "modulation_loss_min and modulation_loss_max"},
};
static_assert(std::size(shape_fields) == transform::instrument_parameter_count,
              "one pair of fields per line-shape parameter");

// Refuses options the fit cannot search with.
void require_searchable(const ftsd_match_options& o) {
  require(std::isfinite(o.window_low) && std::isfinite(o.window_high),
          "window limits must be finite");
  require(o.apodization == -1 || transform::apodization_of(o.apodization) != nullptr,
          "apodization must be -1 or 0.." + std::to_string(transform::apodization_count - 1));
  require(std::isfinite(o.resolution_min) && o.resolution_min >= 0.0 &&
              std::isfinite(o.resolution_max) && o.resolution_max >= 0.0,
          "resolution limits must be finite and not negative");
  if (o.resolution_min > 0.0) require_resolution(o.resolution_min);
  if (o.resolution_max > 0.0) require_resolution(o.resolution_max);
  require(std::isfinite(o.max_shift) && o.max_shift >= 0.0,
          "max_shift must be finite and not negative");
  require((o.fit_shift == 0 || o.fit_shift == 1) && (o.fit_scale == 0 || o.fit_scale == 1) &&
              (o.fit_baseline == 0 || o.fit_baseline == 1),
          "fit_shift, fit_scale and fit_baseline must be 0 or 1");
  require(o.fit_stretch == 0 || o.fit_stretch == 1, "fit_stretch must be 0 or 1");
  require(std::isfinite(o.stretch_min) && std::isfinite(o.stretch_max) &&
              o.stretch_min <= o.stretch_max,
          "stretch_min and stretch_max must be finite and rise");
  require(std::isfinite(o.shift_min) && std::isfinite(o.shift_max) && o.shift_min <= o.shift_max,
          "shift_min and shift_max must be finite and rise");
  std::size_t k = 0;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const ShapeFields& f = shape_fields[k++];
    const double lo = o.*f.low;
    const double hi = o.*f.high;
    require(lo <= hi && transform::within(p, lo) && transform::within(p, hi),
            std::string(f.names) + " must rise and lie in " + std::string(p.range_text));
  }
  require(o.baseline_degree >= 0 && o.baseline_degree <= fit::largest_baseline_degree,
          "baseline_degree must be 0..3");
  require(o.model == FTSD_MODEL_ABSORBANCE || o.model == FTSD_MODEL_LINEAR,
          "model must be FTSD_MODEL_ABSORBANCE or FTSD_MODEL_LINEAR");
}

}  // namespace

fit::FitOptions checked_fit_options(const ftsd_match_options* options, const double* x,
                                    const double* y, std::int32_t n) {
  ftsd_match_options defaults;
  ftsd_match_options_init(&defaults);
  const ftsd_match_options o = options != nullptr ? grown_options(options) : defaults;
  require_searchable(o);
  require(x != nullptr && y != nullptr, "x and y must not be null");
  require(n >= 2, "n must be at least 2");
  require(all_finite(x, n) && all_finite(y, n), "x and y must be finite");
  fit::FitOptions mo;
  mo.window_low = o.window_low;
  mo.window_high = o.window_high;
  mo.apodization = o.apodization;
  mo.resolution_min = o.resolution_min;
  mo.resolution_max = o.resolution_max;
  mo.max_shift = o.max_shift;
  mo.fit_shift = o.fit_shift == 1;
  mo.fit_scale = o.fit_scale == 1;
  mo.fit_stretch = o.fit_stretch == 1;
  mo.stretch_min = o.stretch_min;
  mo.stretch_max = o.stretch_max;
  mo.shift_min = o.shift_min;
  mo.shift_max = o.shift_max;
  std::size_t k = 0;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const ShapeFields& f = shape_fields[k++];
    mo.shape_min.*p.field = o.*f.low;
    mo.shape_max.*p.field = o.*f.high;
  }
  mo.baseline_degree = o.fit_baseline == 1 ? o.baseline_degree : -1;
  mo.model = o.model == FTSD_MODEL_LINEAR ? fit::Model::linear : fit::Model::absorbance;
  return mo;
}

}  // namespace capi
