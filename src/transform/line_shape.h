// The instrument line shape of a resolution and a line-shape model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "transform/line_shape_model.h"

namespace transform {

inline constexpr std::int32_t max_line_shape_points = 200001;

struct LineShape {
  std::vector<double> offset;  // cm-1 from the line's wavenumber
  std::vector<double> shape;   // 1 at the peak
  std::size_t peak = 0;        // index of the peak sample
  double fwhm = 0.0;           // cm-1
  double centroid = 0.0;       // cm-1 from the line's wavenumber: the shape's mean offset
};

// The shape a line at wavenumber `at` (cm-1; only the field of view depends
// on it) takes: the transform of the model's interferogram weight over the
// path difference 0..L (L = 1/res cm) with its phase error, averaged over the
// field of view's box, sampled every `spacing` cm-1 over offsets -5/L .. 5/L
// widened below by the box's width, normalised to 1 at the peak, with its
// full width at half maximum by linear interpolation and its centroid. With
// apodized_only() the shape is even, its peak the centre sample. res > 0,
// 0 < spacing, the point count within max_line_shape_points (see
// line_shape_half_width) and a known apodization are the caller's to check.
void compute_line_shape(double res, const LineShapeModel& model, double at, double spacing,
                        LineShape& out);

// How far from the centre the samples of compute_line_shape reach, cm-1.
double line_shape_half_width(double res, const LineShapeModel& model, double at);

struct Sidelobe {
  bool found = false;   // false: the shape has no extremum beyond its main lobe
  double value = 0.0;   // relative to the peak, signed
  double offset = 0.0;  // cm-1 from the centre, signed (positive for an even shape)
};

// The largest sidelobe of a shape from compute_line_shape: of the local
// extrema beyond the main lobe around the peak (which ends on each side at its
// first zero, or at its first minimum when that lies above zero), the one of
// the largest magnitude, at its sample; the high side first, so that of two
// equal ones that side's is kept.
Sidelobe largest_sidelobe(const LineShape& shape);

}  // namespace transform
