#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "reduce/settings.h"

namespace reduce {

// Keeps the output points (xout, yout: backward_points of them) that lie
// inside the window and inside the input range xfirst..xlast, shifted back by the grid
// offset, as absorbance, moving them to the front of the arrays; returns
// their count. A transmittance at or below zero, and fewer than two points,
// throw core::RangeError (naming `input_name`).
std::int32_t select_points(const Settings& p, double xfirst, double xlast, double offset,
                           std::int32_t count, std::span<double> xout, std::span<double> yout,
                           std::string_view input_name);

}  // namespace reduce
