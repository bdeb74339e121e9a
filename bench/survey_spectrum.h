// One synthetic survey spectrum held in memory: 400 to 4000 cm-1 at
// 0.0301 cm-1 (119602 points), broad bands, a line forest and a sloping
// baseline; absorbance below 2. The plan it gets at res 0.1 is the largest
// the tool accepts (131072 points in each transform).
#pragma once

#include <cstddef>
#include <vector>

#include "reduce/settings.h"

namespace bench {

struct SurveySpectrum {
  std::vector<double> x;
  std::vector<double> y;
};

inline SurveySpectrum survey_spectrum() {
  constexpr std::size_t n = 119602;
  SurveySpectrum s{std::vector<double>(n), std::vector<double>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 400.0 + static_cast<double>(i) * 0.0301;
    double y = 0.05 + 0.00001 * (x - 400.0);
    for (int b = 0; b < 12; ++b) {
      const double c = 600.0 + 280.0 * b;
      const double d = (x - c) / 15.0;
      y += 0.6 / (1.0 + d * d);
    }
    const double phase = (x - 400.0) / 0.73;
    const double frac = phase - static_cast<double>(static_cast<long long>(phase)) - 0.5;
    const double d = frac / 0.02;
    y += 0.9 / (1.0 + d * d);
    s.x[i] = x;
    s.y[i] = y;
  }
  return s;
}

// The survey batch's settings: res 0.1, shift 0.01, Norton-Beer weak,
// window 400 to 4000 cm-1.
inline reduce::Settings survey_settings() {
  reduce::Settings s;
  s.resolution = 0.1;
  s.shift = 0.01;
  s.line_shape.apodization = 4;
  s.window_low = 400.0;
  s.window_high = 4000.0;
  return s;
}

}  // namespace bench
