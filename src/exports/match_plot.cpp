#include "exports/match_plot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "exports/text_util.h"

namespace exports {

namespace {

constexpr double left = 88.0, right = 880.0;
constexpr double top_upper = 70.0, bottom_upper = 390.0;
constexpr double top_lower = 420.0, bottom_lower = 560.0;

struct Range {
  double lo, hi;
};

Range range_of(const std::vector<double>& a, const std::vector<double>& b) {
  double lo = INFINITY, hi = -INFINITY;
  for (const auto* v : {&a, &b}) {
    for (double y : *v) {
      if (!std::isfinite(y)) continue;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  }
  if (!(lo < hi)) {
    const double c = std::isfinite(lo) ? lo : 0.0;
    return {c - 1.0, c + 1.0};
  }
  const double pad = 0.05 * (hi - lo);
  return {lo - pad, hi + pad};
}

struct Panel {
  Range x, y;
  double top, bottom;
  double px(double v) const { return right - (v - x.lo) / (x.hi - x.lo) * (right - left); }
  double py(double v) const { return bottom - (v - y.lo) / (y.hi - y.lo) * (bottom - top); }
};

std::string line(const Panel& p, const std::vector<double>& x, const std::vector<double>& y,
                 const char* colour, double width) {
  std::string pts;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    pts += fixed(p.px(x[i]), 2) + "," + fixed(p.py(y[i]), 2) + " ";
  }
  if (!pts.empty()) pts.pop_back();
  return "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
         fixed(width, 1) + "\" points=\"" + pts + "\"/>\n";
}

std::string frame_and_y_ticks(const Panel& p, const std::string& title) {
  std::string s = "<rect x=\"" + fixed(left, 0) + "\" y=\"" + fixed(p.top, 0) + "\" width=\"" +
                  fixed(right - left, 0) + "\" height=\"" + fixed(p.bottom - p.top, 0) +
                  "\" fill=\"none\" stroke=\"#000\"/>\n";
  const double step = axis_step(p.y.hi - p.y.lo, 5);
  for (double v = std::ceil(p.y.lo / step) * step; v <= p.y.hi; v += step) {
    const std::string y = fixed(p.py(v), 2);
    s += "<line x1=\"" + fixed(left - 5, 0) + "\" y1=\"" + y + "\" x2=\"" + fixed(left, 0) +
         "\" y2=\"" + y + "\" stroke=\"#000\"/>\n";
    s += "<text x=\"" + fixed(left - 8, 0) + "\" y=\"" + y +
         "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + axis_label(v, step) + "</text>\n";
  }
  s += "<text transform=\"translate(22," + fixed(0.5 * (p.top + p.bottom), 1) +
       ") rotate(-90)\" text-anchor=\"middle\">" + xml_text(title) + "</text>\n";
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
  std::vector<double> x(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<double> m(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<double> d(ds.begin(), ds.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<double> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = m[i] - d[i];
  Range xr{INFINITY, -INFINITY};
  for (double v : x) {
    if (!std::isfinite(v)) continue;
    xr.lo = std::min(xr.lo, v);
    xr.hi = std::max(xr.hi, v);
  }
  if (!(xr.lo < xr.hi)) xr = {0.0, 1.0};
  Range yr = range_of(m, d);
  for (const PlotPart& part : parts) {
    const Range pr = range_of(part.y, part.y);
    yr = {std::min(yr.lo, pr.lo), std::max(yr.hi, pr.hi)};
  }
  const Panel upper{xr, yr, top_upper, bottom_upper};
  Range rr = range_of(r, r);
  const double half = std::max(std::fabs(rr.lo), std::fabs(rr.hi));
  rr = {-half, half};  // the residual's zero in the middle
  const Panel lower{xr, rr, top_lower, bottom_lower};

  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"900\" height=\"640\" "
      "viewBox=\"0 0 900 640\" font-family=\"sans-serif\" font-size=\"13\">\n"
      "<rect width=\"900\" height=\"640\" fill=\"#fff\"/>\n";
  s += "<text x=\"" + fixed(left, 0) + "\" y=\"26\" font-size=\"15\">" + xml_text(text.title) +
       "</text>\n";
  s += "<text x=\"" + fixed(left, 0) + "\" y=\"48\">" + xml_text(text.settings) + "</text>\n";
  s += frame_and_y_ticks(upper, "absorbance");
  s += frame_and_y_ticks(lower, "residual");
  // The shared wavenumber axis: ticks on both panels, labels below.
  const double step = axis_step(xr.hi - xr.lo, 8);
  for (double v = std::ceil(xr.lo / step) * step; v <= xr.hi; v += step) {
    const std::string px = fixed(upper.px(v), 2);
    for (double yb : {bottom_upper, bottom_lower}) {
      s += "<line x1=\"" + px + "\" y1=\"" + fixed(yb, 0) + "\" x2=\"" + px + "\" y2=\"" +
           fixed(yb + 5, 0) + "\" stroke=\"#000\"/>\n";
    }
    s += "<text x=\"" + px + "\" y=\"" + fixed(bottom_lower + 20, 0) +
         "\" text-anchor=\"middle\">" + axis_label(v, step) + "</text>\n";
  }
  s += "<text x=\"" + fixed(0.5 * (left + right), 1) + "\" y=\"" + fixed(bottom_lower + 44, 0) +
       "\" text-anchor=\"middle\">wavenumber / cm-1</text>\n";
  const std::string zero = fixed(lower.py(0.0), 2);
  s += "<line x1=\"" + fixed(left, 0) + "\" y1=\"" + zero + "\" x2=\"" + fixed(right, 0) +
       "\" y2=\"" + zero + "\" stroke=\"#999\" stroke-dasharray=\"4 3\"/>\n";
  static constexpr const char* part_colours[] = {"#2ca02c", "#ff7f0e", "#9467bd",
                                                 "#8c564b", "#e377c2", "#17becf"};
  for (std::size_t j = 0; j < parts.size(); ++j) {
    std::vector<double> py(parts[j].y.begin(), parts[j].y.end());
    py.resize(n, std::nan(""));
    s += line(upper, x, py, part_colours[j % std::size(part_colours)], 0.8);
  }
  s += line(upper, x, m, "#000", 1.2);
  s += line(upper, x, d, "#d62728", 1.0);
  s += line(lower, x, r, "#1f5fa8", 1.0);
  // Legend.
  s += "<line x1=\"700\" y1=\"88\" x2=\"724\" y2=\"88\" stroke=\"#000\" stroke-width=\"1.2\"/>"
       "<text x=\"730\" y=\"92\">measured</text>\n"
       "<line x1=\"700\" y1=\"106\" x2=\"724\" y2=\"106\" stroke=\"#d62728\"/>"
       "<text x=\"730\" y=\"110\">" +
       std::string(parts.empty() ? "matched reference" : "fit") +
       "</text>\n"
       "<line x1=\"700\" y1=\"124\" x2=\"724\" y2=\"124\" stroke=\"#1f5fa8\"/>"
       "<text x=\"730\" y=\"128\">residual (below)</text>\n";
  for (std::size_t j = 0; j < parts.size(); ++j) {
    const std::string y = fixed(142.0 + 18.0 * static_cast<double>(j), 0);
    const std::string ty = fixed(146.0 + 18.0 * static_cast<double>(j), 0);
    s += "<line x1=\"700\" y1=\"" + y + "\" x2=\"724\" y2=\"" + y + "\" stroke=\"" +
         part_colours[j % std::size(part_colours)] + "\"/><text x=\"730\" y=\"" + ty + "\">" +
         xml_text(parts[j].name) + "</text>\n";
  }
  s += "</svg>\n";
  return s;
}

}  // namespace exports
