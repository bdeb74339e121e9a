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
  const std::size_t n = shape.size();
  for (std::size_t k = 1; k <= c && k < n; ++k) {
    const std::size_t i = step > 0 ? c + k : c - k;
    const std::size_t prev = step > 0 ? i - 1 : i + 1;
    if (shape[i] <= 0.5) {
      const double a = shape[prev];
      const double b = shape[i];
      return static_cast<double>(k - 1) + (a - 0.5) / (a - b);
    }
  }
  return static_cast<double>(c);
}

}  // namespace

void compute_line_shape(double res, ApodizationFunction apodization, double spacing,
                        LineShape& out) {
  const double L = 1.0 / res;
  const auto half = static_cast<std::size_t>(std::floor(5.0 * res / spacing));
  const std::size_t n = 2 * half + 1;
  out.offset.assign(n, 0.0);
  out.shape.assign(n, 0.0);

  const double h = L / panels;
  std::vector<double> weights(panels);
  for (int j = 0; j < panels; ++j)
    weights[static_cast<std::size_t>(j)] = apodization((j + 0.5) * h, L);

  // Only the half from the centre outward is computed; the shape is even.
  std::vector<double> value(half + 1);
  for (std::size_t k = 0; k <= half; ++k) {
    const double nu = static_cast<double>(k) * spacing;
    const double theta = 2.0 * pi * nu * h;
    // cos((j + 1/2) theta) by the three-term recurrence from its first two values.
    const double twice_cos = 2.0 * std::cos(theta);
    double c0 = std::cos(0.5 * theta);
    double c1 = std::cos(1.5 * theta);
    double sum = weights[0] * c0;
    for (int j = 1; j < panels; ++j) {
      sum += weights[static_cast<std::size_t>(j)] * c1;
      const double c2 = twice_cos * c1 - c0;
      c0 = c1;
      c1 = c2;
    }
    value[k] = sum;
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
  out.fwhm = (half_width(out.shape, half, 1) + half_width(out.shape, half, -1)) * spacing;
}

Sidelobe largest_sidelobe(const LineShape& line) {
  const std::vector<double>& s = line.shape;
  Sidelobe best;
  if (s.size() < 5) return best;
  const std::size_t c = s.size() / 2;  // the centre; the shape is even
  std::size_t k = c + 1;
  // The main lobe falls from the centre to its first zero or minimum.
  // A minimum above zero ends it but is not a sidelobe itself.
  while (k + 1 < s.size() && s[k] > 0.0 && s[k + 1] <= s[k]) ++k;
  if (s[k] > 0.0) ++k;
  for (; k + 1 < s.size(); ++k) {
    const double rise_in = s[k] - s[k - 1];
    const double rise_out = s[k + 1] - s[k];
    const bool extremum = (rise_in > 0.0 && rise_out <= 0.0) || (rise_in < 0.0 && rise_out >= 0.0);
    if (extremum && (!best.found || std::fabs(s[k]) > std::fabs(best.value))) {
      best.found = true;
      best.value = s[k];
      best.offset = line.offset[k];
    }
  }
  return best;
}

}  // namespace transform
