#include "transform/transform_sizing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fp_guard.h"

namespace transform {

namespace {

// Base-2 logarithm as the natural logarithm divided by ln 2. A zero or
// negative argument throws core::MathError here, before anything else happens.
double log2_of(double v) {
  const double ln = core::checked_log(v);
  return ln / std::log(2.0);
}

// 2^k as a 32-bit integer; 0 for a negative k. From k = 31 on the power is
// not representable, and the checked conversion throws core::MathError.
std::int32_t power_of_two(std::int32_t k) {
  if (k < 0) return 0;
  if (k < 31) return std::int32_t{1} << k;
  return core::itrunc(std::ldexp(1.0, std::min(k, 64)));
}

}  // namespace

std::int32_t round_away_from_zero(double v) {
  const std::int32_t t = core::itrunc(v);
  if (static_cast<double>(t) == v) return t;
  if (v > 0.0) {
    if (t == std::numeric_limits<std::int32_t>::max()) return core::itrunc(std::ceil(v));
    return t + 1;
  }
  if (t == std::numeric_limits<std::int32_t>::min()) return core::itrunc(std::floor(v));
  return t - 1;
}

void size_transforms(TransformPlan& plan, core::Events& events) {
  // The lengths are found as powers of two of twice the transform lengths
  // (a whole period of the real sequence): `*_period` and `*_period_log2`.
  std::int32_t forward_period = 0;
  std::int32_t forward_period_log2 = 0;
  std::int32_t backward_period = 0;
  std::int32_t backward_period_log2 = 0;
  // Undersampling: the largest interferogram step whose folding wavenumber
  // still covers the window.
  const double width = plan.window_high - plan.window_low;
  core::fpcheck();
  const double width_times_interval = width * plan.sampling_interval;
  core::fpcheck();
  const std::int32_t undersampling_log2 = core::itrunc(log2_of(width_times_interval)) + 1;
  const double path_step =
      plan.sampling_interval * std::pow(2.0, static_cast<double>(-undersampling_log2));
  core::fpcheck();
  const double folding_wavenumber = 1.0 / (2.0 * path_step);
  core::fpcheck();

  // Resolution adjustment: the path difference 1/resolution becomes the
  // power-of-two multiple of path_step nearest to it on the logarithmic scale.
  if (plan.adjust_resolution) {
    const double step_times_resolution = path_step * plan.resolution;
    core::fpcheck();
    const double t = -log2_of(step_times_resolution);
    std::int32_t k = core::itrunc(t);
    if (t - static_cast<double>(k) >= 0.5) k = k + 1;
    plan.resolution = 1.0 / (static_cast<double>(power_of_two(k)) * path_step);
    core::fpcheck();
  }
  const double path_difference = 1.0 / plan.resolution;
  core::fpcheck();

  // Backward length: first guess from the output spacing, then doubled
  // until the transform reaches the path difference of the resolution.
  const double folds_out = folding_wavenumber / plan.output_spacing;
  core::fpcheck();
  backward_period_log2 = round_away_from_zero(log2_of(2.0 * (folds_out - 1.0)));
  for (;;) {
    backward_period = power_of_two(backward_period_log2);
    const double half = static_cast<double>(backward_period / 2);
    plan.backward_spacing = folding_wavenumber / half;
    core::fpcheck();
    const double reached_path = half * path_step;
    core::fpcheck();
    if (!(reached_path < path_difference)) break;
    events.length_doubled(plan.resolution, path_difference, reached_path);
    backward_period_log2 = backward_period_log2 + 1;
  }

  // Band edges: a band of width folding_wavenumber centred on the window, not below 0,
  // starting on a whole multiple of the output spacing.
  double c = (plan.window_high - folding_wavenumber + plan.window_low) * 0.5;
  core::fpcheck();
  if (c < 0.0) c = 0.0;
  const double first_index_real = c / plan.backward_spacing;
  core::fpcheck();
  const std::int32_t first_index = core::itrunc(first_index_real);
  plan.band_low = static_cast<double>(first_index) * plan.backward_spacing;
  // The integer sum; past 32 bits the checked conversion throws core::MathError.
  const std::int32_t last_index =
      core::itrunc(static_cast<double>(std::int64_t{first_index} + backward_period / 2));
  plan.band_high = static_cast<double>(last_index) * plan.backward_spacing;
  core::fpcheck();

  // Forward length and spacing.
  const double folds_in = folding_wavenumber / plan.input_spacing;
  core::fpcheck();
  forward_period_log2 = round_away_from_zero(log2_of(2.0 * (folds_in - 1.0)));
  forward_period = power_of_two(forward_period_log2);
  plan.forward_spacing = folding_wavenumber / static_cast<double>(forward_period / 2);
  core::fpcheck();
  // Both halves are at least 1 here: a zero one failed the division above.
  plan.forward_points = forward_period / 2;
  plan.forward_log2 = forward_period_log2 - 1;
  plan.backward_points = backward_period / 2;
  plan.backward_log2 = backward_period_log2 - 1;
}

}  // namespace transform
