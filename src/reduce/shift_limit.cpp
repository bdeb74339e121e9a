#include "reduce/shift_limit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/formatted.h"
#include "core/text_field.h"

namespace reduce {

namespace {

// Shifts are printed and read with four decimals (cm-1).
constexpr double per_printed_step = 1e4;
constexpr double printed_step = 1e-4;

double half_band(const core::TransformPlan& plan) { return 0.5 * plan.forward_points * plan.forward_spacing; }

std::string four_places(double v) { return core::formatted("%.4f", v); }

}  // namespace

double largest_shift(const core::TransformPlan& plan) {
  const double half = half_band(plan);
  double largest = std::floor(half * per_printed_step) / per_printed_step;
  // As printed, and read back, it must stay below half the band.
  while (largest > 0.0 && std::strtod(four_places(largest).c_str(), nullptr) >= half) largest -= printed_step;
  return std::max(largest, 0.0);
}

void check_shift(double shift, const core::TransformPlan& plan, std::string_view name) {
  if (std::fabs(shift) < half_band(plan)) return;
  throw core::RangeError(core::RangeError::What::shift, shift, largest_shift(plan),
                         std::string(core::trim_blanks(name)));
}

}  // namespace reduce
