#include "fit/residual_shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace fit {

namespace {

// The baseline columns made orthonormal over the points (Gram-Schmidt,
// twice for accuracy); a column that adds nothing is dropped.
std::vector<std::vector<double>> orthonormal(const std::vector<std::vector<double>>& columns,
                                             std::size_t n) {
  std::vector<std::vector<double>> q;
  for (const std::vector<double>& c : columns) {
    if (c.size() < n) continue;
    std::vector<double> v(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n));
    double before = 0.0;
    for (double a : v) before += a * a;
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::vector<double>& b : q) {
        double dot = 0.0;
        for (std::size_t i = 0; i < n; ++i) dot += b[i] * v[i];
        for (std::size_t i = 0; i < n; ++i) v[i] -= dot * b[i];
      }
    }
    double norm = 0.0;
    for (double a : v) norm += a * a;
    if (!(norm > 1e-12 * before)) continue;
    const double s = 1.0 / std::sqrt(norm);
    for (double& a : v) a *= s;
    q.push_back(std::move(v));
  }
  return q;
}

}  // namespace

ResidualShape residual_shape(std::span<const double> x, std::span<const double> residual,
                             const std::vector<std::vector<double>>& baseline) {
  ResidualShape shape;
  const std::size_t n = std::min(x.size(), residual.size());
  if (n < 4) return shape;
  double ss = 0.0;
  for (std::size_t i = 0; i < n; ++i) ss += residual[i] * residual[i];
  if (!(ss > 0.0) || !std::isfinite(ss)) return shape;

  // A step h_k (0 below point k, 1 from it on) fitted beside the baseline
  // takes (r . g)^2 / (g . g) of the sum of squares, g being h_k less its
  // projection on the baseline: with the baseline orthonormal (q_j),
  // g . g = (n - k) - sum_j (q_j . h_k)^2 and r . g = r . h_k -
  // sum_j (q_j . h_k)(q_j . r). The sums over i >= k run from the top down.
  const std::vector<std::vector<double>> q = orthonormal(baseline, n);
  std::vector<double> q_r(q.size(), 0.0), q_h(q.size(), 0.0);
  for (std::size_t j = 0; j < q.size(); ++j)
    for (std::size_t i = 0; i < n; ++i) q_r[j] += q[j][i] * residual[i];
  const std::size_t margin = std::max<std::size_t>(n / 20, 2);
  double r_h = 0.0;
  for (std::size_t k = n - 1; k >= margin; --k) {
    r_h += residual[k];
    for (std::size_t j = 0; j < q.size(); ++j) q_h[j] += q[j][k];
    if (n - k < margin) continue;
    double g_g = static_cast<double>(n - k);
    double r_g = r_h;
    for (std::size_t j = 0; j < q.size(); ++j) {
      g_g -= q_h[j] * q_h[j];
      r_g -= q_h[j] * q_r[j];
    }
    if (!(g_g > 1e-9 * static_cast<double>(n))) continue;
    const double share = r_g * r_g / g_g / ss;
    if (share > shape.step_share) {
      shape.step_share = std::min(share, 1.0);
      shape.step = r_g / g_g;
      shape.step_at = 0.5 * (x[k - 1] + x[k]);
    }
  }

  // The tenth of the span with the most of the sum of squares.
  constexpr std::size_t tenths = 10;
  const double width = (x[n - 1] - x[0]) / static_cast<double>(tenths);
  std::array<double, tenths> part{};
  for (std::size_t i = 0; i < n; ++i) {
    const double t = width > 0.0 ? (x[i] - x[0]) / width : 0.0;
    const std::size_t at = !(t > 0.0)                             ? 0
                           : t >= static_cast<double>(tenths - 1) ? tenths - 1
                                                                  : static_cast<std::size_t>(t);
    part[at] += residual[i] * residual[i];
  }
  const std::size_t most =
      static_cast<std::size_t>(std::max_element(part.begin(), part.end()) - part.begin());
  shape.region_low = x[0] + width * static_cast<double>(most);
  shape.region_high = x[0] + width * static_cast<double>(most + 1);
  shape.region_share = part[most] / ss;
  return shape;
}

}  // namespace fit
