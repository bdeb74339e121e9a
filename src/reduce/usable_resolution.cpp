#include "reduce/usable_resolution.h"

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/events.h"
#include "core/formatted.h"
#include "core/fp_guard.h"
#include "reduce/reduce.h"

namespace reduce {

namespace {

std::string number(double v) { return core::formatted("%.6g", v); }

// The coarsest resolution the transform sizing takes for the window: the
// output spacing (half the resolution) must divide the band of the folding
// wavenumber into more than one and a half steps, so the resolution must stay
// below 4/3 of the folding wavenumber. The sampling interval and path step
// are found as plan_transforms and size_transforms find them. 0 when unknown.
double coarsest_resolution(const Settings& p, double input_spacing) {
  const double path_span = 1.0 / input_spacing;
  const double width = p.window_high - p.window_low;
  const double log_ratio = std::log(path_span / laser_wavelength()) / std::log(2.0) + 0.5;
  if (!(std::fabs(log_ratio) < 1000.0) || !(width > 0.0)) return 0.0;
  const double sampling_interval =
      path_span / std::ldexp(1.0, static_cast<int>(std::trunc(log_ratio)));
  const double width_log2 = std::log(width * sampling_interval) / std::log(2.0);
  if (!(std::fabs(width_log2) < 1000.0)) return 0.0;
  const double path_step = sampling_interval * std::pow(2.0, -(std::trunc(width_log2) + 1.0));
  const double folding_wavenumber = 1.0 / (2.0 * path_step);
  return 4.0 * folding_wavenumber / 3.0;
}

}  // namespace

void require_usable_resolution(const Settings& p, double input_spacing, std::int32_t available) {
  // The sizing itself, with nothing told: for a resolution it cannot size
  // it throws core::MathError.
  core::IgnoredEvents ignored;
  core::fpclear();
  try {
    plan_transforms(p, input_spacing, ignored, available);
  } catch (const core::MathError&) {
    core::fpclear();
    const double coarsest = coarsest_resolution(p, input_spacing);
    if (coarsest > 0.0 && p.resolution >= coarsest) {
      throw core::ArgumentError("the resolution " + number(p.resolution) + " cm-1 leaves no output point between " +
                                number(p.window_low) + " and " + number(p.window_high) +
                                " cm-1: resolutions from " + number(coarsest) + " cm-1 up leave none there");
    }
    throw core::ArgumentError("the resolution " + number(p.resolution) + " cm-1 is too fine for the window " +
                              number(p.window_low) + " to " + number(p.window_high) +
                              " cm-1: its transforms would be longer than can be counted");
  }
  core::fpclear();
}

}  // namespace reduce
