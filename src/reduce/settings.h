// The settings of a reduction: the run parameters without the file list.
#pragma once

#include <cstdint>

#include "reduce/labels.h"
#include "transform/line_shape_model.h"

namespace reduce {

// The transmittance floor of the verbs, the C interface and Python: 1e-6,
// an absorbance of 6, beyond what any instrument measures, so that only
// points without a usable transmittance (at or below zero, or noise near
// it) are floored.
inline constexpr double default_min_transmittance = 1e-6;

struct Settings {
  std::int32_t adjust_resolution = 0;  // 1: adjust the resolution to a power-of-two path difference
  double resolution = 0.0;              // cm-1
  double shift = 0.0;                   // wavenumber shift, cm-1
  // The apodization, field of view, phase error and modulation loss.
  transform::LineShapeModel line_shape;
  double window_low = 0.0;              // output window, cm-1
  double window_high = 0.0;
  bool scale_absorbance = false;  // every absorbance times scale_factor2 * scale_factor1
  double scale_factor1 = 0.0;
  double scale_factor2 = 0.0;
  Labels labels = Labels::batch;  // how the output values are labelled
  // Output points whose transmittance is below this are written as the
  // absorbance -log10(min_transmittance) instead of failing; with 0 the
  // first transmittance at or below zero throws core::RangeError.
  double min_transmittance = 0.0;
  // The verbs', the C interface's and Python's reductions: only the input
  // within needed_margin (reduce/needed_part.h) of the window, moved by
  // the shift, is reduced, its impossible absorbances raised to the limit.
  // The parameter-file run reduces all the input its transform holds.
  bool needed_part_only = false;
};

}  // namespace reduce
