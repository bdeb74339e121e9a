// The points of svg_plot's two curves: the finite ones in ascending
// wavenumber, then as many as the plot's width can tell apart.
#pragma once

#include <span>
#include <vector>

#include "exports/svg_frame.h"
#include "exports/svg_polyline.h"

namespace exports::svg_plot_detail {

// A point of a spectrum: wavenumber and absorbance.
struct Point {
  double x;
  double y;
};

// The finite points (x[i], y[i]) for i below min(sizes), in ascending x;
// points of equal x keep their order.
std::vector<Point> finite_points(std::span<const double> x, std::span<const double> y);

// The positions on `panel` of the points (ascending x) whose x is within
// `shown`. Where more than four fall in one unit of plot width, that column
// keeps its first, lowest, highest and last point, so narrow lines stay
// visible.
std::vector<svg::Position> thinned_positions(const std::vector<Point>& points, svg::Range shown,
                                             const svg::Panel& panel);

}  // namespace exports::svg_plot_detail
