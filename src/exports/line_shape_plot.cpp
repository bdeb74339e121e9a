#include "exports/line_shape_plot.h"

#include <algorithm>
#include <cmath>

#include "exports/svg_frame.h"
#include "exports/svg_polyline.h"
#include "exports/text_util.h"

namespace exports {

namespace {

constexpr int width = 900, height = 500;
constexpr svg::Box box{88.0, 880.0, 70.0, 440.0};
constexpr const char* shape_colour = "#1f5fa8";
constexpr const char* boxcar_colour = "#bbbbbb";

}  // namespace

std::string line_shape_csv(std::span<const double> offset, std::span<const double> shape) {
  const std::size_t n = std::min(offset.size(), shape.size());
  std::string t = "offset_cm-1,shape\n";
  for (std::size_t i = 0; i < n; ++i) t += shortest(offset[i]) + "," + shortest(shape[i]) + "\n";
  return t;
}

std::string line_shape_plot(std::span<const double> offset, std::span<const double> shape,
                            std::span<const double> boxcar, const std::string& title,
                            const std::string& name) {
  const std::size_t n = std::min({offset.size(), shape.size(), boxcar.size()});
  offset = offset.first(n);
  shape = shape.first(n);
  boxcar = boxcar.first(n);
  svg::Range x, y;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(offset[i])) continue;
    x.add(offset[i]);
    for (double v : {shape[i], boxcar[i]}) {
      if (std::isfinite(v)) y.add(v);
    }
  }
  if (!(x.lo < x.hi)) x = {-1.0, 1.0};
  if (!(y.lo < y.hi)) y = {-0.5, 1.0};
  y.lo = std::min(y.lo, 0.0);
  const double pad = 0.05 * (y.hi - y.lo);
  y = {y.lo - pad, y.hi + pad};
  const svg::Panel panel{box, {x.lo, x.hi, box.left, box.right}, {y.lo, y.hi, box.bottom, box.top}};

  std::string s = svg::document_start(width, height, "sans-serif") + svg::background(width, height);
  s += svg::caption(box.left, 40.0, title, 15);
  s += svg::outline(box);
  s += svg::left_ticks(panel, y, 6);
  const double bottom_edge[] = {box.bottom};
  s += svg::bottom_ticks(panel.x, x, 10, bottom_edge);
  s += svg::bottom_title(box, "offset from the centre / cm-1");
  s += svg::left_title(box, "relative to the peak");
  s += svg::zero_line(panel);
  s += svg::polyline(panel, offset, boxcar, boxcar_colour, 1.0);
  s += svg::polyline(panel, offset, shape, shape_colour, 1.6);
  s += svg::legend_entry(680.0, 88.0, shape_colour, name, 1.6);
  s += svg::legend_entry(680.0, 106.0, boxcar_colour, "boxcar");
  s += svg::document_end;
  return s;
}

}  // namespace exports
