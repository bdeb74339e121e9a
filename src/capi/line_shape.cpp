// The instrument line shape of a resolution and apodization.
#include <cmath>

#include "checked_settings.h"
#include "context.h"
#include "guarded_call.h"
#include "transform/apodization.h"
#include "transform/line_shape.h"

extern "C" {

// Computes the shape from the apodization alone, with the model's other parameters at their
// defaults. The arrays stay in ctx->line_shape, which ftsd_line_shape_of fills too, so either call
// replaces the result of the other.
ftsd_status ftsd_line_shape_compute(ftsd_context* ctx, double resolution, int code,
                                    double spacing, ftsd_line_shape* out) {
  return capi::guarded(ctx, [&] {
    capi::require(out != nullptr, "out must not be null");
    *out = ftsd_line_shape{};
    // Comes before the spacing checks, whose limits are multiples of the resolution.
    capi::require_resolution(resolution);
    capi::require_apodization(code);
    transform::LineShapeModel model;
    model.apodization = code;
    // A resolution of 2 allows spacings up to 5; the shape reaches 5 * 2 = 10 to each side, so
    // there are at least two steps on either side of the centre.
    capi::require(std::isfinite(spacing) && spacing > 0.0 && spacing <= 2.5 * resolution,
            "spacing must lie in (0, 2.5 * resolution]");
    // Counts the steps on one side: resolution 2 at spacing 0.001 gives 10 / 0.001 = 10000, or
    // 20001 points with the centre. Refusing here keeps the arrays from growing without limit.
    capi::require(5.0 * resolution / spacing <= static_cast<double>(transform::max_line_shape_points / 2),
            "spacing too fine: more than 200001 points");
    transform::compute_line_shape(resolution, model, 0.0, spacing, ctx->line_shape);
    out->offset = ctx->line_shape.offset.data();
    out->shape = ctx->line_shape.shape.data();
    out->n = static_cast<int32_t>(ctx->line_shape.offset.size());
    out->fwhm = ctx->line_shape.fwhm;
  });
}

// Takes the whole line shape from the settings and evaluates it at the wavenumber `at`, which
// ftsd_line_shape_compute leaves at 0.
ftsd_status ftsd_line_shape_of(ftsd_context* ctx, const ftsd_settings* settings, double at,
                               double spacing, ftsd_line_shape* out) {
  return capi::guarded(ctx, [&] {
    capi::require(out != nullptr, "out must not be null");
    *out = ftsd_line_shape{};
    capi::require(settings != nullptr, "settings must not be null");
    capi::require(std::isfinite(at) && at > 0.0, "at must be a wavenumber above 0");
    const transform::LineShapeModel model = capi::checked_line_shape(*settings);
    const double resolution = settings->resolution;
    capi::require_resolution(resolution);
    capi::require(std::isfinite(spacing) && spacing > 0.0 && spacing <= 2.5 * resolution,
                  "spacing must lie in (0, 2.5 * resolution]");
    // The half width is asked of the model here, as it depends on the line shape and on `at` and
    // not on the resolution alone; the settings therefore have to be checked first.
    capi::require(transform::line_shape_half_width(resolution, model, at) / spacing <=
                      static_cast<double>(transform::max_line_shape_points / 2),
                  "spacing too fine: more than 200001 points");
    transform::compute_line_shape(resolution, model, at, spacing, ctx->line_shape);
    out->offset = ctx->line_shape.offset.data();
    out->shape = ctx->line_shape.shape.data();
    out->n = static_cast<int32_t>(ctx->line_shape.offset.size());
    out->fwhm = ctx->line_shape.fwhm;
  });
}

}  // extern "C"
