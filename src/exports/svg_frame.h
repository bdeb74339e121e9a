// The frame every plot is drawn in: the document around it, the map from
// values to picture positions, and the ruled panel's outline, ticks, titles
// and legend entries. Positions are in viewBox units, y downward; every
// coordinate is written with fixed decimals, so equal inputs give equal bytes.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace exports::svg {

// The values an axis shows; empty (lo above hi) until a value is added.
struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v);
  // Both ends finite and hi above lo.
  bool valid() const;
};

// A rectangle of the picture.
struct Box {
  double left;
  double right;
  double top;
  double bottom;
};

// A straight map from values to positions: `first` is drawn at `first_at`,
// `second` at `second_at`, and every other value in proportion.
struct Scale {
  double first;
  double second;
  double first_at;
  double second_at;
  double operator()(double v) const {
    return first_at + (v - first) / (second - first) * (second_at - first_at);
  }
};

// A box of the picture with the scales that place values in it.
struct Panel {
  Box box;
  Scale x;
  Scale y;
};

// The XML declaration and the opening <svg> element of a standalone SVG 1.1
// document `width` by `height` units, with its font; each ends its line.
std::string document_start(int width, int height, std::string_view font_family);
inline constexpr std::string_view document_end = "</svg>\n";

// A white rectangle under the whole picture.
std::string background(int width, int height);

// A line of text at (x, y), escaped; font_size 0 keeps the document's.
std::string caption(double x, double y, std::string_view text, int font_size = 0);

// The ruled panel of the line-shape, match and fit plots: a thin black
// outline, ticks outside it labelled at steps of axis_step(), and axis titles
// beside the ticks. (svg_plot draws a grid of its own inside the same frame.)

std::string outline(const Box& box);

// Ticks and labels on the left edge for the values of `shown`, about
// `about` of them.
std::string left_ticks(const Panel& panel, Range shown, int about);

// Ticks below each of the bottom edges `edges` (at least one; panels
// sharing the scale `x`) for the values of `shown`, about `about` of them,
// labelled under the last edge.
std::string bottom_ticks(const Scale& x, Range shown, int about, std::span<const double> edges);

// A title turned upright, left of the box's ticks.
std::string left_title(const Box& box, std::string_view text);

// A title centred under the box's bottom tick labels.
std::string bottom_title(const Box& box, std::string_view text);

// A dashed grey line across the panel at the value 0.
std::string zero_line(const Panel& panel);

// A legend entry: a short stroke of `colour` at (x, y) and `text` after it;
// `width` when it is not the default 1.
std::string legend_entry(double x, double y, std::string_view colour, std::string_view text,
                         std::optional<double> width = std::nullopt);

}  // namespace exports::svg
