#include "exports/svg_plot_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace exports::svg_plot_detail {

namespace {

// More points than this in one unit of width are thinned.
constexpr std::size_t column_points = 4;

}  // namespace

std::vector<Point> finite_points(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<Point> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i])) points.push_back({x[i], y[i]});
  }
  const auto by_x = [](const Point& a, const Point& b) { return a.x < b.x; };
  if (!std::is_sorted(points.begin(), points.end(), by_x)) {
    std::stable_sort(points.begin(), points.end(), by_x);
  }
  return points;
}

std::vector<svg::Position> thinned_positions(const std::vector<Point>& points, svg::Range shown,
                                             const svg::Panel& panel) {
  std::vector<svg::Position> drawn;
  const auto draw = [&](std::size_t k) { drawn.push_back({panel.x(points[k].x), panel.y(points[k].y)}); };
  std::size_t i = 0;
  while (i < points.size()) {
    if (points[i].x < shown.lo || points[i].x > shown.hi) {
      ++i;
      continue;
    }
    // One column: the points whose plot x falls in the same unit.
    const double column = std::floor(panel.x(points[i].x));
    std::size_t j = i + 1;
    while (j < points.size() && points[j].x <= shown.hi && std::floor(panel.x(points[j].x)) == column) ++j;
    if (j - i <= column_points) {
      for (std::size_t k = i; k < j; ++k) draw(k);
    } else {
      std::size_t lowest = i, highest = i;
      for (std::size_t k = i; k < j; ++k) {
        if (points[k].y < points[lowest].y) lowest = k;
        if (points[k].y > points[highest].y) highest = k;
      }
      std::size_t keep[] = {i, std::min(lowest, highest), std::max(lowest, highest), j - 1};
      const auto kept_end = std::unique(std::begin(keep), std::end(keep));
      for (auto k = std::begin(keep); k != kept_end; ++k) draw(*k);
    }
    i = j;
  }
  return drawn;
}

}  // namespace exports::svg_plot_detail
