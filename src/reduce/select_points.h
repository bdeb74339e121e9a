#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "reduce/settings.h"

namespace reduce {

// Keeps the output points (xout, yout: backward_points of them) that lie
// inside the window and inside the input range xfirst..xlast, shifted back by the grid
// offset, as absorbance, moving them to the front of the arrays; returns
// their count. A transmittance at or below zero throws core::RangeError (naming
// `input_name`), unless p.min_transmittance is above 0: then every
// transmittance below it is written as -log10(p.min_transmittance) and
// counted in `floored`. Fewer than two points throw core::RangeError.
struct Floored {
  std::int32_t count = 0;
  double low = 0.0;  // the lowest and highest wavenumber of those points
  double high = 0.0;
};
std::int32_t select_points(const Settings& p, double xfirst, double xlast, double offset,
                           std::int32_t count, std::span<double> xout, std::span<double> yout,
                           std::string_view input_name, Floored* floored = nullptr);

}  // namespace reduce
