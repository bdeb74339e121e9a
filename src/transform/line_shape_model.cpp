/*
 * Range checks walk the parameter table through its member pointers, so a new row is checked
 * without changes here.
 */
#include "transform/line_shape_model.h"

#include <cmath>

namespace transform {

std::span<const InstrumentParameter> instrument_parameters() { return instrument_parameter_table; }

bool within(const InstrumentParameter& parameter, double v) {
  if (!std::isfinite(v) || v < parameter.low) return false;
  // A modulation loss of exactly 1 is refused, a field of view of exactly 1000 accepted.
  return parameter.high_open ? v < parameter.high : v <= parameter.high;
}

const InstrumentParameter* first_outside(const LineShapeModel& model) {
  for (const InstrumentParameter& p : instrument_parameter_table) {
    if (!within(p, model.*p.field)) return &p;
  }
  return nullptr;
}

double field_of_view_spread(double field_of_view) {
  // 1 - cos(a) as 2 sin^2(a/2): no cancellation for the small angles of
  // real instruments.
  const double half_of_half = 0.25 * field_of_view * 1e-3;
  // For 20 mrad, s is about 0.005 and the result about 5e-5.
  const double s = std::sin(half_of_half);
  return 2.0 * s * s;
}

// operator() calls the looked-up function without a null test, so callers must check valid()
// first.
InterferogramWeight::InterferogramWeight(const LineShapeModel& model)
    : apodization_(apodization_function(model.apodization)), loss_(model.modulation_loss) {}

}  // namespace transform
