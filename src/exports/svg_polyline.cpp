#include "exports/svg_polyline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exports/text_util.h"

namespace exports::svg {

std::string stroke(std::string_view colour, double width) {
  std::string s = "stroke=\"";
  s += colour;
  s += "\" stroke-width=\"" + fixed(width, 1) + "\"";
  return s;
}

std::string polyline(std::string_view attributes, std::span<const Position> points) {
  std::string s = "<polyline ";
  s += attributes;
  s += " points=\"";
  s.reserve(s.size() + points.size() * 14 + 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) s += ' ';
    s += fixed(points[i].x, 2);
    s += ',';
    s += fixed(points[i].y, 2);
  }
  s += "\"/>\n";
  return s;
}

std::string polyline(const Panel& panel, std::span<const double> x, std::span<const double> y,
                     std::string_view colour, double width) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<Position> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    points.push_back({panel.x(x[i]), panel.y(y[i])});
  }
  return polyline("fill=\"none\" " + stroke(colour, width), points);
}

}  // namespace exports::svg
