#include "exports/svg_frame.h"

#include <algorithm>
#include <cmath>

#include "exports/text_util.h"

namespace exports::svg {

namespace {

// Positions of the ruled panel's parts, in whole units.
std::string whole(double v) { return fixed(v, 0); }

constexpr double tick_length = 5.0;
constexpr double label_gap = 8.0;          // from the box's edge to a left label's end
constexpr double label_baseline = 20.0;    // below the box's edge, for bottom labels
constexpr double left_title_x = 22.0;
constexpr double bottom_title_gap = 44.0;  // below the box's edge
constexpr double legend_stroke = 24.0;
constexpr double legend_text_gap = 6.0;
constexpr double legend_baseline = 4.0;    // below the stroke

}  // namespace

void Range::add(double v) {
  lo = std::min(lo, v);
  hi = std::max(hi, v);
}

bool Range::valid() const { return std::isfinite(lo) && std::isfinite(hi) && hi > lo; }

std::string document_start(int width, int height, std::string_view font_family) {
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
       "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"";
  s += font_family;
  s += "\" font-size=\"13\">\n";
  return s;
}

std::string background(int width, int height) {
  return "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"#fff\"/>\n";
}

std::string caption(double x, double y, std::string_view text, int font_size) {
  std::string s = "<text x=\"" + whole(x) + "\" y=\"" + whole(y) + "\"";
  if (font_size > 0) s += " font-size=\"" + std::to_string(font_size) + "\"";
  return s + ">" + xml_text(text) + "</text>\n";
}

std::string outline(const Box& b) {
  return "<rect x=\"" + whole(b.left) + "\" y=\"" + whole(b.top) + "\" width=\"" + whole(b.right - b.left) +
         "\" height=\"" + whole(b.bottom - b.top) + "\" fill=\"none\" stroke=\"#000\"/>\n";
}

std::string left_ticks(const Panel& p, Range shown, int about) {
  std::string s;
  const double step = axis_step(shown.hi - shown.lo, about);
  for (double v = std::ceil(shown.lo / step) * step; v <= shown.hi; v += step) {
    const std::string y = fixed(p.y(v), 2);
    s += "<line x1=\"" + whole(p.box.left - tick_length) + "\" y1=\"" + y + "\" x2=\"" + whole(p.box.left) +
         "\" y2=\"" + y + "\" stroke=\"#000\"/>\n";
    s += "<text x=\"" + whole(p.box.left - label_gap) + "\" y=\"" + y +
         "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + axis_label(v, step) + "</text>\n";
  }
  return s;
}

std::string bottom_ticks(const Scale& x, Range shown, int about, std::span<const double> edges) {
  const std::string label_y = edges.empty() ? std::string() : whole(edges.back() + label_baseline);
  std::string s;
  const double step = axis_step(shown.hi - shown.lo, about);
  for (double v = std::ceil(shown.lo / step) * step; v <= shown.hi; v += step) {
    const std::string at = fixed(x(v), 2);
    for (double edge : edges) {
      s += "<line x1=\"" + at + "\" y1=\"" + whole(edge) + "\" x2=\"" + at + "\" y2=\"" +
           whole(edge + tick_length) + "\" stroke=\"#000\"/>\n";
    }
    s += "<text x=\"" + at + "\" y=\"" + label_y + "\" text-anchor=\"middle\">" + axis_label(v, step) +
         "</text>\n";
  }
  return s;
}

std::string left_title(const Box& b, std::string_view text) {
  return "<text transform=\"translate(" + whole(left_title_x) + "," + fixed(0.5 * (b.top + b.bottom), 1) +
         ") rotate(-90)\" text-anchor=\"middle\">" + xml_text(text) + "</text>\n";
}

std::string bottom_title(const Box& b, std::string_view text) {
  return "<text x=\"" + fixed(0.5 * (b.left + b.right), 1) + "\" y=\"" + whole(b.bottom + bottom_title_gap) +
         "\" text-anchor=\"middle\">" + xml_text(text) + "</text>\n";
}

std::string zero_line(const Panel& p) {
  const std::string y = fixed(p.y(0.0), 2);
  return "<line x1=\"" + whole(p.box.left) + "\" y1=\"" + y + "\" x2=\"" + whole(p.box.right) + "\" y2=\"" + y +
         "\" stroke=\"#999\" stroke-dasharray=\"4 3\"/>\n";
}

std::string legend_entry(double x, double y, std::string_view colour, std::string_view text,
                         std::optional<double> width) {
  std::string s = "<line x1=\"" + whole(x) + "\" y1=\"" + whole(y) + "\" x2=\"" + whole(x + legend_stroke) +
                  "\" y2=\"" + whole(y) + "\" stroke=\"";
  s += colour;
  s += "\"";
  if (width) s += " stroke-width=\"" + fixed(*width, 1) + "\"";
  s += "/><text x=\"" + whole(x + legend_stroke + legend_text_gap) + "\" y=\"" + whole(y + legend_baseline) +
       "\">" + xml_text(text) + "</text>\n";
  return s;
}

}  // namespace exports::svg
