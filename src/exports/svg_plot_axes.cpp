#include "exports/svg_plot_axes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "exports/text_util.h"

namespace exports::svg_plot_detail {

namespace {

constexpr int wavenumber_ticks = 8;  // about this many ticks on each axis
constexpr int absorbance_ticks = 6;
constexpr int most_ticks = 40;
constexpr double tick_length = 5.0;

std::string coord(double v) { return fixed(v, 2); }

// A range wide enough to divide: an empty or degenerate one is widened
// around its value.
svg::Range usable(svg::Range r, double fallback_half_width) {
  if (!std::isfinite(r.lo) || !std::isfinite(r.hi)) return {0.0, 1.0};
  const double mid = r.lo / 2 + r.hi / 2;
  const double span = r.hi - r.lo;
  if (!(span > 1e-9 * std::max(std::fabs(mid), 1e-300)) || !std::isfinite(span)) {
    const double half = std::max(std::fabs(mid) * 0.05, fallback_half_width);
    return {mid - half, mid + half};
  }
  return r;
}

// A step of 1, 2 or 5 times a power of ten giving about `target` ticks.
double nice_step(double span, int target) {
  const double raw = span / target;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / mag;
  const double m = norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0;
  return m * mag;
}

struct Tick {
  double value;
  std::string label;
};

std::vector<Tick> ticks(svg::Range r, int target) {
  std::vector<Tick> out;
  const double step = nice_step(r.hi - r.lo, target);
  if (!(step > 0.0) || !std::isfinite(step)) return out;
  const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 17);
  const double first = std::ceil(r.lo / step - 1e-9);
  for (int k = 0; k < most_ticks; ++k) {
    double v = (first + k) * step;
    if (v > r.hi + step * 1e-9) break;
    if (std::fabs(v) < step * 1e-9) v = 0.0;
    std::string label = fixed(std::fabs(v), decimals);
    if (v < 0) label = minus + label;
    out.push_back({v, std::move(label)});
  }
  return out;
}

std::string vertical(const std::string& x, double y1, double y2) {
  return "<line x1=\"" + x + "\" y1=\"" + coord(y1) + "\" x2=\"" + x + "\" y2=\"" + coord(y2) + "\"/>\n";
}

std::string horizontal(double x1, double x2, const std::string& y) {
  return "<line x1=\"" + coord(x1) + "\" y1=\"" + y + "\" x2=\"" + coord(x2) + "\" y2=\"" + y + "\"/>\n";
}

}  // namespace

svg::Range wavenumbers_shown(const std::vector<Point>& input, const std::vector<Point>& result,
                             const ResultInfo& info) {
  svg::Range x;
  for (const Point& p : input) x.add(p.x);
  for (const Point& p : result) x.add(p.x);
  if (std::isfinite(info.window_low) && std::isfinite(info.window_high)) {
    const svg::Range limited{std::max(x.lo, info.window_low), std::min(x.hi, info.window_high)};
    if (limited.valid()) {
      x = limited;
    } else if (!x.valid() && info.window_high > info.window_low) {
      x = {info.window_low, info.window_high};
    }
  }
  return usable(x, 1.0);
}

svg::Range absorbances_shown(const std::vector<Point>& input, const std::vector<Point>& result,
                             svg::Range wavenumbers) {
  svg::Range y;
  for (const auto* points : {&input, &result}) {
    for (const Point& p : *points) {
      if (p.x >= wavenumbers.lo && p.x <= wavenumbers.hi) y.add(p.y);
    }
  }
  if (y.valid()) {
    const double pad = (y.hi - y.lo) * 0.05;
    y = {y.lo - pad, y.hi + pad};
  }
  return usable(y, 0.1);
}

std::string grid_and_ticks(const svg::Panel& panel, svg::Range x, svg::Range y) {
  const svg::Box& b = panel.box;
  const std::vector<Tick> xt = ticks(x, wavenumber_ticks);
  const std::vector<Tick> yt = ticks(y, absorbance_ticks);
  std::string s = "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
  for (const Tick& t : xt) s += vertical(coord(panel.x(t.value)), b.top, b.bottom);
  for (const Tick& t : yt) s += horizontal(b.left, b.right, coord(panel.y(t.value)));
  s += "</g>\n";
  s += "<g stroke=\"#333333\" stroke-width=\"1\">\n";
  for (const Tick& t : xt) s += vertical(coord(panel.x(t.value)), b.bottom, b.bottom + tick_length);
  for (const Tick& t : yt) s += horizontal(b.left - tick_length, b.left, coord(panel.y(t.value)));
  s += "</g>\n";
  s += "<g fill=\"#333333\" text-anchor=\"middle\" class=\"xticks\">\n";
  for (const Tick& t : xt) {
    s += "<text x=\"" + coord(panel.x(t.value)) + "\" y=\"" + coord(b.bottom + 20) + "\">" + t.label +
         "</text>\n";
  }
  s += "</g>\n";
  s += "<g fill=\"#333333\" text-anchor=\"end\" class=\"yticks\">\n";
  for (const Tick& t : yt) {
    s += "<text x=\"" + coord(b.left - 8) + "\" y=\"" + coord(panel.y(t.value) + 4.5) + "\">" + t.label +
         "</text>\n";
  }
  s += "</g>\n";
  return s;
}

std::string axis_titles(const svg::Box& b, const std::string& units) {
  std::string title = ordinate_title(units);
  title[0] = 'A';
  std::string s = "<text x=\"" + coord((b.left + b.right) / 2) + "\" y=\"" + coord(b.bottom + 46) +
                  "\" text-anchor=\"middle\" font-size=\"14\" fill=\"#111111\">Wavenumber (" + per_cm +
                  ")</text>\n";
  const std::string mid = coord((b.top + b.bottom) / 2);
  s += "<text x=\"20\" y=\"" + mid + "\" transform=\"rotate(-90 20 " + mid +
       ")\" text-anchor=\"middle\" font-size=\"14\" fill=\"#111111\">" + xml_text(title) + "</text>\n";
  return s;
}

}  // namespace exports::svg_plot_detail
