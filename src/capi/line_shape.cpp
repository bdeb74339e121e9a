// The instrument line shape of a resolution and apodization.
#include <cmath>

#include "checked_settings.h"
#include "context.h"
#include "guarded_call.h"
#include "transform/apodization.h"
#include "transform/line_shape.h"

extern "C" {

ftsd_status ftsd_line_shape_compute(ftsd_context* ctx, double resolution, int code,
                                    double spacing, ftsd_line_shape* out) {
  return capi::guarded(ctx, [&] {
    capi::require(out != nullptr, "out must not be null");
    *out = ftsd_line_shape{};
    capi::require_resolution(resolution);
    capi::require_apodization(code);
    const transform::ApodizationFunction function = transform::apodization_function(code);
    capi::require(std::isfinite(spacing) && spacing > 0.0 && spacing <= 2.5 * resolution,
            "spacing must lie in (0, 2.5 * resolution]");
    capi::require(5.0 * resolution / spacing <= static_cast<double>(transform::max_line_shape_points / 2),
            "spacing too fine: more than 200001 points");
    transform::compute_line_shape(resolution, function, spacing, ctx->line_shape);
    out->offset = ctx->line_shape.offset.data();
    out->shape = ctx->line_shape.shape.data();
    out->n = static_cast<int32_t>(ctx->line_shape.offset.size());
    out->fwhm = ctx->line_shape.fwhm;
  });
}

}  // extern "C"
