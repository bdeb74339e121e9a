// The instrument line shape of a resolution and apodization.
#pragma once

#include <cstdint>
#include <vector>

#include "transform/apodization.h"

namespace transform {

inline constexpr std::int32_t max_line_shape_points = 200001;

struct LineShape {
  std::vector<double> offset;  // cm-1 from the centre
  std::vector<double> shape;   // 1 at the centre
  double fwhm = 0.0;           // cm-1
};

// The cosine transform of `apodization` over the path difference 0..L
// (L = 1/res cm), sampled every `spacing` cm-1 over offsets -5/L .. 5/L,
// normalised to 1 at the centre, with its full width at half maximum by
// linear interpolation. res > 0, 0 < spacing and the point count within
// max_line_shape_points are the caller's to check.
void compute_line_shape(double res, ApodizationFunction apodization, double spacing,
                        LineShape& out);

struct Sidelobe {
  bool found = false;   // false: the shape has no extremum beyond its main lobe
  double value = 0.0;   // relative to the peak, signed
  double offset = 0.0;  // cm-1 from the centre, positive
};

// The largest sidelobe of a shape from compute_line_shape: of the local
// extrema beyond the main lobe (which ends at its first zero, or at its
// first minimum when that lies above zero), the one of the largest
// magnitude, at its sample.
Sidelobe largest_sidelobe(const LineShape& shape);

}  // namespace transform
