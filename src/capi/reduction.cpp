// Resolution reduction of a caller's arrays.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/files/spectrum_file.h"
#include "checked_settings.h"
#include "checked_spectrum.h"
#include "context.h"
#include "core/events.h"
#include "core/fixed_format.h"
#include "core/spectrum.h"
#include "core/text_field.h"
#include "guarded_call.h"
#include "reduce/ascend.h"
#include "reduce/reduce.h"
#include "reduce/usable_resolution.h"
#include "reduce/usable_input.h"
#include "reduce/workspace.h"
#include "transform/apodization.h"

namespace {

using capi::require;

// The reduction of a caller's arrays: a point off the transform grid means
// the wavenumbers are not equally spaced, which is the caller's to mend.
reduce::Reduced reduce_evenly_spaced(const reduce::Settings& p, core::Spectrum& input,
                                     reduce::Workspace& ws, core::Events& events) {
  // Both checks run on the filled input before the reduction, and outside the try, so their errors
  // are passed on as they are.
  reduce::require_enough_points(input);
  reduce::require_usable_resolution(p, input.spacing, ws.limit());
  try {
    return reduce::reduce_spectrum(p, input, ws, events, "spectrum");
  } catch (const core::RangeError& e) {
    // Only the grid failure is reworded as an argument error; other range errors are rethrown
    // unchanged.
    if (e.what_failed() != core::RangeError::What::grid) throw;
    throw core::ArgumentError(
        "x is not equally spaced: no point within a tenth of a step of " +
        std::string(core::trim_blanks(core::fixed_field(e.limit(), 16, 4))) + " cm-1");
  }
}

// The caller's points as the workspace's input spectrum, in ascending order.
core::Spectrum& workspace_input(reduce::Workspace& ws, const double* x, const double* y,
                                std::int32_t n, double spacing, bool transmittance) {
  const std::size_t count = static_cast<std::size_t>(n);
  // Room comes first, as the copies below write through input.x and input.y without a bounds
  // check.
  ws.make_room_for_input(count);
  core::Spectrum& input = ws.input();
  std::copy(x, x + count, input.x.begin());
  std::copy(y, y + count, input.y.begin());
  input.npts = n;
  input.spacing = spacing;
  // The workspace is reused between calls, so fields the caller does not supply are reset.
  input.comment = {};
  input.spare1 = input.spare2 = 0.0;
  input.xtype = core::xtype_wavenumber;
  input.ytype = core::ytype_absorbance;
  // Transmittance is marked by this flag alone; ytype says absorbance in both cases.
  input.holds_transmittance = transmittance;
  // Comes last because it orders the points just copied; the caller's own arrays stay as they
  // were.
  reduce::ascend(input);
  return input;
}

}  // namespace

extern "C" {

void ftsd_settings_init(ftsd_settings* s) {
  if (s == nullptr) return;
  *s = ftsd_settings{};
  // The size is that of the structure as this build knows it; fields not named here stay zero.
  s->size = sizeof(ftsd_settings);
  s->resolution = 1.0;
  s->apodization = static_cast<int32_t>(transform::default_apodization);
  s->scale_factor1 = 1.0;
  s->scale_factor2 = 1.0;
  s->min_transmittance = reduce::default_min_transmittance;
}

ftsd_status ftsd_reduce(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                        double spacing, const ftsd_settings* settings, ftsd_result* out) {
  return capi::guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_result{};
    ctx->warnings.clear();
    require(x != nullptr && y != nullptr && settings != nullptr,
            "x, y and settings must not be null");
    // Two points are the fewest that have a spacing between them.
    require(n >= 2, "n must be at least 2");
    const capi::ReductionSettings checked = capi::checked_settings(*settings);
    const reduce::Settings& p = checked.engine;
    // From here on spacing is the checked value, not necessarily the one passed in.
    spacing = capi::checked_spacing(x, y, n, spacing, capi::DerivedSpacing::checked_at_every_point);

    // Made on the first reduction and kept in ctx, so later calls reuse its storage.
    if (!ctx->workspace) ctx->workspace = reduce::Workspace::growing();
    reduce::Workspace& ws = *ctx->workspace;
    core::Spectrum& input = workspace_input(ws, x, y, n, spacing, checked.transmittance);
    // This assignment replaces the list, so the clamping and floor warnings must be appended after
    // it.
    ctx->warnings = app::settings_warnings(p, input, true);
    core::IgnoredEvents events;
    const reduce::Reduced r = reduce_evenly_spaced(p, input, ws, events);
    if (r.clamped.count > 0) ctx->warnings.push_back(app::clamped_warning(r.clamped));
    if (r.floored.count > 0) ctx->warnings.push_back(app::floor_warning(r.floored, p.min_transmittance));
    out->x = r.x.data();
    out->y = r.y.data();
    out->n = r.count;
    // The plan's resolution may carry a sign; the caller gets its magnitude.
    out->resolution = std::fabs(r.plan.resolution);
    out->output_spacing = r.plan.backward_spacing;
    out->offset = r.offset;
    out->forward_length = r.plan.forward_points;
    out->backward_length = r.plan.backward_points;
  });
}

}  // extern "C"
