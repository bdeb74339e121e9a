// The one polyline writer of the plots.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "exports/svg_frame.h"

namespace exports::svg {

// A point of the picture, in viewBox units.
struct Position {
  double x;
  double y;
};

// `stroke="COLOUR" stroke-width="WIDTH"`, the width with one decimal.
std::string stroke(std::string_view colour, double width);

// A polyline element with `attributes` (stroke, class ...) followed by its
// points "x,y x,y ...", each coordinate with two decimals.
std::string polyline(std::string_view attributes, std::span<const Position> points);

// An unfilled line of `colour` and `width` through the points
// (x[i], y[i]) of the panel, for i below min(sizes); non-finite points are
// left out.
std::string polyline(const Panel& panel, std::span<const double> x, std::span<const double> y,
                     std::string_view colour, double width);

}  // namespace exports::svg
