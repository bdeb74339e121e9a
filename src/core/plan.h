// The geometry of the two transforms of one spectrum.
#pragma once

#include <cstdint>

namespace core {

struct TransformPlan {
  double window_low = 0.0;         // lower limit of the requested window, cm-1
  double window_high = 0.0;        // upper limit of the requested window, cm-1
  double input_spacing = 0.0;      // input point spacing, cm-1 (positive)
  double output_spacing = 0.0;     // requested output spacing: resolution * 0.5
  double resolution = 0.0;         // resolution used by the length check, cm-1 (positive)
  bool adjust_resolution = false;  // round the resolution to a power-of-two path difference first
  double sampling_interval = 0.0;  // sampling interval of the input's interferogram, cm
  double band_low = 0.0;           // lower edge of the transformed band, cm-1
  double band_high = 0.0;          // upper edge of the transformed band, cm-1
  double forward_spacing = 0.0;    // forward-transform point spacing, cm-1
  double backward_spacing = 0.0;   // backward-transform (output) point spacing, cm-1
  std::int32_t forward_points = 0;   // forward transform length, 2^forward_log2
  std::int32_t backward_points = 0;  // backward transform length, 2^backward_log2
  std::int32_t forward_log2 = 0;
  std::int32_t backward_log2 = 0;
};

}  // namespace core
