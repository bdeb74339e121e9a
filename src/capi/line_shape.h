// The instrument line shape of a resolution and apodization window.
#pragma once

#include <cstdint>
#include <vector>

#include "transform/apodization.h"

namespace capi {

inline constexpr std::int32_t max_line_shape_points = 200001;

struct LineShape {
  std::vector<double> offset;  // cm-1 from the centre
  std::vector<double> shape;   // 1 at the centre
  double fwhm = 0.0;           // cm-1
};

// The cosine transform of `window` over the path difference 0..L
// (L = 1/res cm), sampled every `spacing` cm-1 over offsets -5/L .. 5/L,
// normalised to 1 at the centre, with its full width at half maximum by
// linear interpolation. res > 0, 0 < spacing and the point count within
// max_line_shape_points are the caller's to check.
void compute_line_shape(double res, transform::Window window, double spacing, LineShape& out);

}  // namespace capi
