// The wavenumbers the reduced values are labelled with. The backward
// transform's values start at the forward grid's first point (first_grid_index
// forward steps above 0 cm-1, moved by the grid offset onto an input point);
// the parameter-file run numbers them from the band's lower edge less the
// offset instead, which puts every label above its value by a
// fixed amount of up to about one and a half input steps.
#pragma once

#include <cstdint>

#include "core/plan.h"

namespace reduce {

// How a reduction labels its output values.
enum class Labels : std::int32_t {
  batch = 0,       // the parameter-file run's labels, byte for byte
  values_own = 1,  // each value at the wavenumber it belongs to
};

// The index of the forward grid's first point, in forward steps above
// 0 cm-1, as the grid is laid for an input `spacing` apart.
std::int32_t first_grid_index(const core::TransformPlan& plan, double spacing);

// The wavenumber the first backward-transform value belongs to (before any
// shift moves the spectrum), for an input `spacing` apart laid with the grid
// offset `offset`.
double first_value_wavenumber(const core::TransformPlan& plan, double spacing, double offset);

// How far the batch labels lie above the wavenumbers their values belong to,
// cm-1. It depends on the plan, so on the window and the resolution.
double label_error(const core::TransformPlan& plan, double spacing, double offset);

}  // namespace reduce
