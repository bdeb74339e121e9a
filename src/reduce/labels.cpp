/*
 * Ties grid indices to wavenumbers, so labels and grid start from the same index.
 */
#include "reduce/labels.h"

#include "core/fp_guard.h"

namespace reduce {

std::int32_t first_grid_index(const core::TransformPlan& plan, double spacing) {
  // Rounds to the nearest step: 100 / 0.3 + 0.5 = 333.83 gives 333.
  return core::itrunc(plan.band_low / spacing + 0.5);
}

double first_value_wavenumber(const core::TransformPlan& plan, double spacing, double offset) {
  return first_grid_index(plan, spacing) * plan.forward_spacing + offset;
}

double label_error(const core::TransformPlan& plan, double spacing, double offset) {
  // The batch label, band_low - offset, less the value's own wavenumber, which adds the offset;
  // hence twice the offset.
  const double first_index = static_cast<double>(first_grid_index(plan, spacing));
  return plan.band_low - first_index * plan.forward_spacing - 2.0 * offset;
}

}  // namespace reduce
