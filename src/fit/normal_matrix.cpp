#include "fit/normal_matrix.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace fit {

namespace {
// A pivot this small, in the matrix scaled to a unit diagonal, leaves it
// singular: the data do not determine every parameter, and every error is
// NaN.
constexpr double singular_pivot = 1e-12;
}  // namespace

std::vector<double> covariance(std::span<const std::span<const double>> columns, double sigma2) {
  const std::size_t count = columns.size();
  std::vector<double> cov(count * count, std::numeric_limits<double>::quiet_NaN());
  if (count == 0) return cov;
  const std::size_t n = columns[0].size();
  // A = J^T J, scaled to a unit diagonal so that the pivot test does not
  // depend on the parameters' units; inverted by Gauss-Jordan elimination.
  std::vector<std::vector<double>> a(count, std::vector<double>(count, 0.0));
  std::vector<std::vector<double>> inv(count, std::vector<double>(count, 0.0));
  for (std::size_t r = 0; r < count; ++r) {
    for (std::size_t c = 0; c < count; ++c) {
      double s = 0.0;
      for (std::size_t i = 0; i < n && i < columns[r].size() && i < columns[c].size(); ++i)
        s += columns[r][i] * columns[c][i];
      a[r][c] = s;
    }
  }
  std::vector<double> norm(count);
  for (std::size_t r = 0; r < count; ++r) {
    if (!(a[r][r] > 0.0)) return cov;
    norm[r] = 1.0 / std::sqrt(a[r][r]);
  }
  for (std::size_t r = 0; r < count; ++r) {
    for (std::size_t c = 0; c < count; ++c) a[r][c] *= norm[r] * norm[c];
    inv[r][r] = 1.0;
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < count; ++r) {
      if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
    }
    if (!(std::fabs(a[pivot][k]) > singular_pivot)) return cov;
    for (std::size_t c = 0; c < count; ++c) {
      std::swap(a[k][c], a[pivot][c]);
      std::swap(inv[k][c], inv[pivot][c]);
    }
    const double d = a[k][k];
    for (std::size_t c = 0; c < count; ++c) {
      a[k][c] /= d;
      inv[k][c] /= d;
    }
    for (std::size_t r = 0; r < count; ++r) {
      if (r == k) continue;
      const double f = a[r][k];
      for (std::size_t c = 0; c < count; ++c) {
        a[r][c] -= f * a[k][c];
        inv[r][c] -= f * inv[k][c];
      }
    }
  }
  for (std::size_t r = 0; r < count; ++r)
    for (std::size_t c = 0; c < count; ++c) cov[r * count + c] = sigma2 * inv[r][c] * norm[r] * norm[c];
  return cov;
}

std::vector<double> standard_errors(std::span<const std::span<const double>> columns,
                                    double sigma2) {
  const std::size_t count = columns.size();
  const std::vector<double> c = covariance(columns, sigma2);
  std::vector<double> errors(count);
  for (std::size_t r = 0; r < count; ++r) {
    const double v = c[r * count + r];
    errors[r] = v >= 0.0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
  }
  return errors;
}

}  // namespace fit
