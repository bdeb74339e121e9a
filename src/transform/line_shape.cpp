#include "transform/line_shape.h"

#include <cmath>

namespace transform {
namespace {

constexpr double pi = 3.141592653589793;
// Midpoint rule over 0..L: the apodizations that jump at L (boxcar, Hamming) are
// never sampled at the jump itself.
constexpr int panels = 8192;

// Where the shape falls through one half going outward from the centre
// index c by `step` (+1 or -1): the distance from the centre in samples,
// interpolated linearly; the span's end when it never falls that far.
double half_width(const std::vector<double>& shape, std::size_t c, int step) {
  const std::size_t reach = step > 0 ? shape.size() - 1 - c : c;
  for (std::size_t k = 1; k <= reach; ++k) {
    const std::size_t i = step > 0 ? c + k : c - k;
    const std::size_t prev = step > 0 ? i - 1 : i + 1;
    if (shape[i] <= 0.5) {
      const double a = shape[prev];
      const double b = shape[i];
      return static_cast<double>(k - 1) + (a - 0.5) / (a - b);
    }
  }
  return static_cast<double>(reach);
}

// sum_j weights[j] cos((j + 1/2) theta) and, when `sines`, the same with sin,
// by the three-term recurrence from their first two values.
struct PanelSums {
  double cosines = 0.0;
  double sines = 0.0;
};

// sum_j weights[j] f_j for f_0 = first, f_1 = second and f_(j+1) =
// twice_cos f_j - f_(j-1): the recurrence that cos((j + 1/2) theta) and
// sin((j + 1/2) theta) both follow, twice_cos being 2 cos(theta).
double recurrence_sum(const std::vector<double>& weights, double twice_cos, double first, double second) {
  double f0 = first;
  double f1 = second;
  double sum = weights[0] * f0;
  for (std::size_t j = 1; j < weights.size(); ++j) {
    sum += weights[j] * f1;
    const double f2 = twice_cos * f1 - f0;
    f0 = f1;
    f1 = f2;
  }
  return sum;
}

PanelSums panel_sums(const std::vector<double>& weights, double theta, bool sines) {
  const double twice_cos = 2.0 * std::cos(theta);
  PanelSums out;
  out.cosines = recurrence_sum(weights, twice_cos, std::cos(0.5 * theta), std::cos(1.5 * theta));
  if (sines) out.sines = recurrence_sum(weights, twice_cos, std::sin(0.5 * theta), std::sin(1.5 * theta));
  return out;
}

// The even shape of a weight without phase error or field of view: only the
// half from the centre outward is computed, normalised to the centre.
void even_shape(double res, double spacing, const std::vector<double>& weights, double h,
                LineShape& out) {
  const auto half = static_cast<std::size_t>(std::floor(5.0 * res / spacing));
  const std::size_t n = 2 * half + 1;
  out.offset.assign(n, 0.0);
  out.shape.assign(n, 0.0);
  std::vector<double> value(half + 1);
  for (std::size_t k = 0; k <= half; ++k) {
    const double nu = static_cast<double>(k) * spacing;
    value[k] = panel_sums(weights, 2.0 * pi * nu * h, false).cosines;
  }
  const double centre = value[0];
  for (std::size_t k = 0; k <= half; ++k) {
    const double s = value[k] / centre;
    const double off = static_cast<double>(k) * spacing;
    out.shape[half + k] = s;
    out.shape[half - k] = s;
    out.offset[half + k] = off;
    out.offset[half - k] = -off;
  }
  out.peak = half;
  out.fwhm = (half_width(out.shape, half, 1) + half_width(out.shape, half, -1)) * spacing;
}

// Any other shape: 2 sum_j W_j cos(2 pi x_j d - phi) with the field of view's
// box (width b) folded in. The box's mean of the shape over d .. d + b is,
// panel by panel, the cosine at its middle d + b/2 times
// sin(pi x_j b) / (pi x_j b), so the weights take that factor and each
// sample is evaluated at d + b/2. Normalised to its largest sample.
void uneven_shape(double res, const LineShapeModel& model, double at, double spacing,
                  std::vector<double> weights, double h, LineShape& out) {
  const double box = at * field_of_view_spread(model.field_of_view);
  if (box > 0.0) {
    for (std::size_t j = 0; j < weights.size(); ++j) {
      const double u = pi * (static_cast<double>(j) + 0.5) * h * box;
      weights[j] *= std::sin(u) / u;
    }
  }
  const auto above = static_cast<std::size_t>(std::floor(5.0 * res / spacing));
  const auto below = static_cast<std::size_t>(std::floor((5.0 * res + box) / spacing));
  const std::size_t n = above + below + 1;
  out.offset.assign(n, 0.0);
  out.shape.assign(n, 0.0);
  const double cos_phase = std::cos(model.phase);
  const double sin_phase = std::sin(model.phase);
  std::size_t peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = (static_cast<double>(i) - static_cast<double>(below)) * spacing;
    const PanelSums sums = panel_sums(weights, 2.0 * pi * (d + 0.5 * box) * h, true);
    out.offset[i] = d;
    out.shape[i] = cos_phase * sums.cosines + sin_phase * sums.sines;
    if (out.shape[i] > out.shape[peak]) peak = i;
  }
  const double top = out.shape[peak];
  for (double& v : out.shape) v /= top;
  out.peak = peak;
  out.fwhm = (half_width(out.shape, peak, 1) + half_width(out.shape, peak, -1)) * spacing;
}
}  // namespace

double line_shape_half_width(double res, const LineShapeModel& model, double at) {
  return 5.0 * res + at * field_of_view_spread(model.field_of_view);
}

void compute_line_shape(double res, const LineShapeModel& model, double at, double spacing,
                        LineShape& out) {
  const double L = 1.0 / res;
  const double h = L / panels;
  const InterferogramWeight weight(model);
  std::vector<double> weights(panels);
  for (int j = 0; j < panels; ++j)
    weights[static_cast<std::size_t>(j)] = weight((j + 0.5) * h, L);
  if (model.phase == 0.0 && model.field_of_view == 0.0) {
    even_shape(res, spacing, weights, h, out);
  } else {
    uneven_shape(res, model, at, spacing, weights, h, out);
  }
  double moment = 0.0;
  double area = 0.0;
  for (std::size_t i = 0; i < out.shape.size(); ++i) {
    moment += out.offset[i] * out.shape[i];
    area += out.shape[i];
  }
  out.centroid = moment / area;
}

Sidelobe largest_sidelobe(const LineShape& line) {
  const std::vector<double>& s = line.shape;
  Sidelobe best;
  if (s.size() < 5 || line.peak >= s.size()) return best;
  const std::size_t c = line.peak;
  // Index of the sample `k` samples from the peak on the side `step`.
  auto at = [&](std::size_t k, int step) { return step > 0 ? c + k : c - k; };
  for (const int step : {+1, -1}) {
    const std::size_t reach = step > 0 ? s.size() - 1 - c : c;
    if (reach < 2) continue;
    // The main lobe falls from the peak to its first zero or minimum.
    // A minimum above zero ends it but is not a sidelobe itself.
    std::size_t k = 1;
    while (k + 1 <= reach && s[at(k, step)] > 0.0 && s[at(k + 1, step)] <= s[at(k, step)]) ++k;
    if (s[at(k, step)] > 0.0) ++k;
    for (; k + 1 <= reach; ++k) {
      const double here = s[at(k, step)];
      const double rise_in = here - s[at(k - 1, step)];
      const double rise_out = s[at(k + 1, step)] - here;
      const bool extremum =
          (rise_in > 0.0 && rise_out <= 0.0) || (rise_in < 0.0 && rise_out >= 0.0);
      if (extremum && (!best.found || std::fabs(here) > std::fabs(best.value))) {
        best.found = true;
        best.value = here;
        best.offset = line.offset[at(k, step)];
      }
    }
  }
  return best;
}

}  // namespace transform
