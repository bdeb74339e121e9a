/*
 * Carries one spectrum through the whole reduction: the input is cut if asked, turned into
 * transmittance, laid on the transform grid, convolved, labelled and thinned to the output points.
 * The steps hand data on through the input and the workspace, overwriting both, so their order is
 * fixed. The plan comes before the grid because its point counts size the workspace and bound the
 * later loops. Floating-point checks follow the numerical steps, so that a failure surfaces near
 * the step that raised it.
 */
#include "reduce/reduce.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "reduce/grid.h"
#include "reduce/labels.h"
#include "reduce/select_points.h"
#include "reduce/shift_limit.h"
#include "reduce/transmittance.h"
#include "transform/apodization.h"
#include "transform/convolve.h"
#include "transform/field_of_view.h"
#include "transform/transform_sizing.h"

namespace reduce {

namespace {

// Labels every backward-transform value with the wavenumber it belongs to.
void label_where_values_belong(const core::TransformPlan& plan, double first,
                               std::span<double> xout) {
  // A negative point count becomes 0 before the cast, which would otherwise turn it into a huge
  // size.
  const std::size_t n =
      std::min(xout.size(), static_cast<std::size_t>(std::max(plan.backward_points, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    // Multiplying by the index, not adding the spacing repeatedly, keeps rounding errors from
    // piling up along the array.
    xout[i] = first + static_cast<double>(i) * plan.backward_spacing;
  }
}

}  // namespace

core::TransformPlan plan_transforms(const Settings& p, double input_spacing, core::Events& events,
                                    std::int32_t available) {
  const double laser_wavelength_cm = laser_wavelength();
  const double path_span = 1.0 / input_spacing;
  core::fpcheck();
  // The base-2 logarithm plus 0.5, truncated, picks the nearest power of two, so the interval
  // comes out close to one laser wavelength. A ratio of 3000 gives 11.55 + 0.5 = 12.05, hence 12,
  // and an interval of 3000 / 4096 = 0.73 wavelengths.
  const double log_ratio = core::checked_log(path_span / laser_wavelength_cm) / std::log(2.0) + 0.5;
  core::fpcheck();
  const std::int32_t fringe_count_log2 = core::itrunc(log_ratio);
  const double interval = path_span / std::ldexp(1.0, fringe_count_log2);
  core::fpcheck();

  core::TransformPlan plan;
  plan.window_low = p.window_low;
  plan.window_high = p.window_high;
  plan.input_spacing = input_spacing;
  plan.output_spacing = p.resolution * 0.5;
  plan.resolution = p.resolution;
  plan.adjust_resolution = p.adjust_resolution == 1;
  plan.sampling_interval = interval;
  core::fpcheck();
  transform::size_transforms(plan, events);
  core::fpcheck();
  // Told before the capacity check, so the listener gets the plan even when it is then refused as
  // too long.
  events.transforms_sized(plan);

  const std::int32_t larger = std::max(plan.forward_points, plan.backward_points);
  if (larger > available) {
    throw core::CapacityError(core::CapacityError::Stage::transform, larger, available);
  }
  return plan;
}

Reduced reduce_spectrum(const Settings& p, core::Spectrum& input, Workspace& ws,
                        core::Events& events, std::string_view input_name) {
  if (transform::apodization_of(p.line_shape.apodization) == nullptr)
    throw core::ArgumentError("Unknown apodization code " + std::to_string(p.line_shape.apodization));
  core::fpclear();
  Reduced r;
  if (p.needed_part_only) {
    // The field of view's box reaches above each point by up to its width.
    const double reach = needed_margin(p.resolution) + std::fabs(p.shift) +
                         p.window_high * transform::field_of_view_spread(p.line_shape.field_of_view);
    // Done before the conversion, so that extreme absorbances are limited before they become
    // powers of ten. At resolution 4 the margin term alone is 32 * 4 = 128 cm-1 on either side.
    r.clamped = keep_needed_part(input, p.window_low - reach, p.window_high + reach);
    core::fpcheck();
  }
  to_transmittance(p, input);
  r.plan = plan_transforms(p, input.spacing, events, ws.limit());
  check_shift(p.shift, r.plan, input_name);
  // The work array serves both transforms and so needs the longer of the two, while the output
  // arrays take only backward points. The spans are fetched after this call so that they cover the
  // room made here.
  ws.make_room_for_transforms(
      static_cast<std::size_t>(std::max(r.plan.forward_points, r.plan.backward_points)),
      static_cast<std::size_t>(r.plan.backward_points));
  r.offset = lay_grid(input, r.plan, ws.work());
  // Applied to the gridded transmittance before the convolution overwrites it. It is given the
  // wavenumber of the first grid point, offset included, to place the points.
  if (p.line_shape.field_of_view != 0.0) {
    transform::spread_by_field_of_view(
        p.line_shape.field_of_view, first_value_wavenumber(r.plan, input.spacing, r.offset),
        r.plan.forward_spacing, ws.work().first(static_cast<std::size_t>(r.plan.forward_points)));
    core::fpcheck();
  }
  const double apodization_length = 1.0 / p.resolution;
  core::fpcheck();
  transform::convolve_in_place(apodization_length, p.shift, p.line_shape, r.plan, ws.work(),
                               ws.twiddles(), ws.xout(), ws.yout());
  core::fpcheck();
  // The batch labels still carry the grid offset, which the selection takes
  // off; the values' own wavenumbers include it already.
  double label_offset = r.offset;
  if (p.labels == Labels::values_own) {
    label_where_values_belong(r.plan, first_value_wavenumber(r.plan, input.spacing, r.offset),
                              ws.xout());
    label_offset = 0.0;
    core::fpcheck();
  }
  // The grid holds a made-up transmittance of 1 beyond the input's ends; these limits let the
  // selection drop output points there.
  const double xfirst = input.x[0];
  const double xlast = input.x[static_cast<std::size_t>(input.npts - 1)];
  r.count = select_points(p, xfirst, xlast, label_offset, r.plan.backward_points, ws.xout(),
                          ws.yout(), input_name, &r.floored);
  r.x = ws.xout().first(static_cast<std::size_t>(r.count));
  r.y = ws.yout().first(static_cast<std::size_t>(r.count));
  return r;
}

}  // namespace reduce
