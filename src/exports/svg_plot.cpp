#include "exports/svg_plot.h"

#include <string>
#include <vector>

#include "exports/svg_plot_axes.h"
#include "exports/svg_plot_points.h"
#include "exports/svg_polyline.h"
#include "exports/text_util.h"

namespace exports {

using namespace svg_plot_detail;

namespace {

constexpr int width = 900;
constexpr int height = 500;
constexpr const char* input_colour = "#8c8c8c";
constexpr const char* result_colour = "#c0392b";

std::string coord(double v) { return fixed(v, 2); }

// The shortest exact text of `v`, with a typographic minus.
std::string number(double v) {
  std::string t = shortest(v);
  if (!t.empty() && t[0] == '-') t.replace(0, 1, minus);
  return t;
}

// x="..." y="..." width="..." height="..." of the plot area.
std::string area_attributes() {
  const svg::Box& a = plot_area;
  return "x=\"" + coord(a.left) + "\" y=\"" + coord(a.top) + "\" width=\"" + coord(a.right - a.left) +
         "\" height=\"" + coord(a.bottom - a.top) + "\"";
}

// The legend above the plot: each curve's stroke, the input's name and the
// settings of the result.
std::string legend(const ResultInfo& info, const std::string& name, const std::string& resolution) {
  const std::string x = coord(plot_area.left);
  const std::string stroke_end = coord(plot_area.left + 28);
  const std::string text_x = coord(plot_area.left + 36);
  std::string s = "<g class=\"legend\">\n";
  s += "<line x1=\"" + x + "\" y1=\"24\" x2=\"" + stroke_end + "\" y2=\"24\" stroke=\"" + input_colour +
       "\" stroke-width=\"1.5\"/>\n";
  s += "<text x=\"" + text_x + "\" y=\"28.5\" fill=\"#111111\">Input: " +
       (name.empty() ? std::string("(unnamed)") : name) + "</text>\n";
  s += "<line x1=\"" + x + "\" y1=\"48\" x2=\"" + stroke_end + "\" y2=\"48\" stroke=\"" + result_colour +
       "\" stroke-width=\"2.5\"/>\n";
  std::string settings = "Result: resolution " + resolution + " " + per_cm;
  const std::string apodization = xml_text(info.apodization);
  if (!apodization.empty()) settings += ", " + apodization + " apodization";
  settings += ", window " + number(info.window_low) + "\u2013" + number(info.window_high) + " " + per_cm +
              ", shift " + number(info.shift) + " " + per_cm;
  s += "<text x=\"" + text_x + "\" y=\"52.5\" fill=\"#111111\">" + settings + "</text>\n";
  s += "</g>\n";
  return s;
}

}  // namespace

std::string svg_plot(std::span<const double> input_x, std::span<const double> input_y,
                     std::span<const double> output_x, std::span<const double> output_y,
                     const ResultInfo& info) {
  const std::vector<Point> input = finite_points(input_x, input_y);
  const std::vector<Point> result = finite_points(output_x, output_y);
  const svg::Range x = wavenumbers_shown(input, result, info);
  const svg::Range y = absorbances_shown(input, result, x);
  const svg::Box& a = plot_area;
  // Wavenumber decreases to the right.
  const svg::Panel panel{a, {x.hi, x.lo, a.left, a.right}, {y.lo, y.hi, a.bottom, a.top}};

  const std::string name = xml_text(info.input_name);
  const std::string resolution = number(info.resolution);
  std::string s;
  s.reserve(4096 + (input.size() + result.size()) * 14);
  s += svg::document_start(width, height, "DejaVu Sans, Arial, Helvetica, sans-serif");
  s += "<title>" + (name.empty() ? std::string("Spectrum") : name) + " at " + resolution + " " + per_cm +
       "</title>\n";
  s += "<rect x=\"0\" y=\"0\" width=\"" + coord(width) + "\" height=\"" + coord(height) + "\" fill=\"#ffffff\"/>\n";
  s += "<defs><clipPath id=\"plot\"><rect " + area_attributes() + "/></clipPath></defs>\n";
  s += grid_and_ticks(panel, x, y);
  s += axis_titles(a, info.ordinate_units);
  s += "<g clip-path=\"url(#plot)\" fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  s += svg::polyline("class=\"input\" " + svg::stroke(input_colour, 0.8), thinned_positions(input, x, panel));
  s += svg::polyline("class=\"result\" " + svg::stroke(result_colour, 1.8), thinned_positions(result, x, panel));
  s += "</g>\n";
  s += "<rect " + area_attributes() + " fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
  s += legend(info, name, resolution);
  s += svg::document_end;
  return s;
}

}  // namespace exports
