#include "fit_calls.h"

#include <cmath>

#include "checked_settings.h"
#include "checked_spectrum.h"
#include "guarded_call.h"
#include "transform/apodization.h"

namespace capi {
namespace {

// Refuses options the fit cannot search with.
void require_searchable(const ftsd_match_options& o) {
  require(o.size == sizeof(ftsd_match_options), "options not filled by ftsd_match_options_init");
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
  const ftsd_match_options& o = options != nullptr ? *options : defaults;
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
  mo.baseline_degree = o.fit_baseline == 1 ? o.baseline_degree : -1;
  mo.model = o.model == FTSD_MODEL_LINEAR ? fit::Model::linear : fit::Model::absorbance;
  return mo;
}

}  // namespace capi
