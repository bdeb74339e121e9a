#include "exports/match_plot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "exports/svg_frame.h"
#include "exports/svg_polyline.h"

namespace exports {

namespace {

constexpr int width = 900, height = 640;
constexpr svg::Box upper_box{88.0, 880.0, 70.0, 390.0};
constexpr svg::Box lower_box{88.0, 880.0, 420.0, 560.0};
constexpr const char* measured_colour = "#000";
constexpr const char* fitted_colour = "#d62728";
constexpr const char* residual_colour = "#1f5fa8";
constexpr const char* part_colours[] = {"#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf"};
constexpr double legend_x = 700.0, legend_y = 88.0, legend_row = 18.0;

// The finite values of `a` and `b`, padded by a twentieth of their span on
// each side; 2 wide around the value (or 0) when they do not span a range.
svg::Range padded_range(std::span<const double> a, std::span<const double> b = {}) {
  svg::Range r;
  for (const auto values : {a, b}) {
    for (double y : values) {
      if (std::isfinite(y)) r.add(y);
    }
  }
  if (!(r.lo < r.hi)) {
    const double c = std::isfinite(r.lo) ? r.lo : 0.0;
    return {c - 1.0, c + 1.0};
  }
  const double pad = 0.05 * (r.hi - r.lo);
  return {r.lo - pad, r.hi + pad};
}

svg::Range joined(svg::Range a, svg::Range b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }

// The finite wavenumbers' range; 0 to 1 when they span none.
svg::Range wavenumbers_shown(std::span<const double> x) {
  svg::Range shown;
  for (double v : x) {
    if (std::isfinite(v)) shown.add(v);
  }
  if (!(shown.lo < shown.hi)) shown = {0.0, 1.0};
  return shown;
}

std::string legend(std::span<const PlotPart> parts) {
  std::string s = svg::legend_entry(legend_x, legend_y, measured_colour, "measured", 1.2);
  s += svg::legend_entry(legend_x, legend_y + legend_row, fitted_colour, parts.empty() ? "matched reference" : "fit");
  s += svg::legend_entry(legend_x, legend_y + 2 * legend_row, residual_colour, "residual (below)");
  for (std::size_t j = 0; j < parts.size(); ++j) {
    s += svg::legend_entry(legend_x, legend_y + legend_row * static_cast<double>(j + 3),
                           part_colours[j % std::size(part_colours)], parts[j].name);
  }
  return s;
}

}  // namespace

std::string match_plot(std::span<const double> xs, std::span<const double> ms,
                       std::span<const double> ds, const MatchPlotText& text) {
  return fit_plot(xs, ms, ds, {}, text);
}

std::string fit_plot(std::span<const double> xs, std::span<const double> ms,
                     std::span<const double> ds, std::span<const PlotPart> parts,
                     const MatchPlotText& text) {
  const std::size_t n = std::min({xs.size(), ms.size(), ds.size()});
  const std::span<const double> x = xs.first(n), measured = ms.first(n), fitted = ds.first(n);
  std::vector<double> residual(n);
  for (std::size_t i = 0; i < n; ++i) residual[i] = measured[i] - fitted[i];

  const svg::Range x_shown = wavenumbers_shown(x);
  // One wavenumber axis for both panels, the lowest at the right edge.
  const svg::Scale x_scale{x_shown.lo, x_shown.hi, upper_box.right, upper_box.left};
  svg::Range y_shown = padded_range(measured, fitted);
  for (const PlotPart& part : parts) y_shown = joined(y_shown, padded_range(part.y));
  const svg::Panel upper{upper_box, x_scale, {y_shown.lo, y_shown.hi, upper_box.bottom, upper_box.top}};
  const svg::Range r = padded_range(residual);
  const double half = std::max(std::fabs(r.lo), std::fabs(r.hi));
  const svg::Range residual_shown{-half, half};  // the residual's zero in the middle
  const svg::Panel lower{lower_box, x_scale, {-half, half, lower_box.bottom, lower_box.top}};

  std::string s = svg::document_start(width, height, "sans-serif") + svg::background(width, height);
  s += svg::caption(upper_box.left, 26.0, text.title, 15);
  s += svg::caption(upper_box.left, 48.0, text.settings);
  s += svg::outline(upper_box) + svg::left_ticks(upper, y_shown, 5) + svg::left_title(upper_box, "absorbance");
  s += svg::outline(lower_box) + svg::left_ticks(lower, residual_shown, 5) + svg::left_title(lower_box, "residual");
  const double bottom_edges[] = {upper_box.bottom, lower_box.bottom};
  s += svg::bottom_ticks(x_scale, x_shown, 8, bottom_edges);
  s += svg::bottom_title(lower_box, "wavenumber / cm-1");
  s += svg::zero_line(lower);
  // A part shorter than the spectrum is drawn as far as it goes.
  for (std::size_t j = 0; j < parts.size(); ++j) {
    s += svg::polyline(upper, x, parts[j].y, part_colours[j % std::size(part_colours)], 0.8);
  }
  s += svg::polyline(upper, x, measured, measured_colour, 1.2);
  s += svg::polyline(upper, x, fitted, fitted_colour, 1.0);
  s += svg::polyline(lower, x, residual, residual_colour, 1.0);
  s += legend(parts);
  s += svg::document_end;
  return s;
}

}  // namespace exports
