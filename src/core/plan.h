// The geometry of the two transforms of one spectrum.
#pragma once

#include <cstdint>

namespace core {

struct TransformPlan {
  double wlow = 0.0;    // lower limit of the requested window, cm-1
  double whigh = 0.0;   // upper limit of the requested window, cm-1
  double dfin = 0.0;    // input point spacing, cm-1 (positive)
  double dfout = 0.0;   // requested output spacing: res * 0.5
  double ress = 0.0;    // resolution used by the length check (may be adjusted)
  double wr = 0.0;      // sampling interval of the input's interferogram, cm
  double f1u = 0.0;     // lower edge of the transformed band, cm-1
  double f2u = 0.0;     // upper edge of the transformed band, cm-1
  double dfinu = 0.0;   // forward-transform point spacing, cm-1
  double dfoutu = 0.0;  // backward-transform (output) point spacing, cm-1
  std::int32_t ns = 0;  // 2^lns; the forward transform has ns/2 points
  std::int32_t ne = 0;  // 2^lne; the backward transform has ne/2 points
  std::int32_t lns = 0;
  std::int32_t lne = 0;
};

}  // namespace core
