/*
 * Solves linear least squares by orthonormalising the columns in order, stripping each new
 * direction from a running residual, and then back-substituting for the coefficients. The work
 * vectors are resized or refilled on each call, so only their capacity carries over.
 */
#include "fit/least_squares.h"

#include <cmath>

namespace fit {

namespace {

// A column whose part orthogonal to the columns before it is smaller than
// this fraction of its length counts as a combination of them.
constexpr double dependent_column = 1e-10;

double dot(const double* a, const double* b, std::size_t n) {
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

double least_squares(std::span<const std::span<const double>> columns,
                     std::span<const double> target, std::vector<double>& coefficients,
                     LeastSquaresWork& work) {
  const std::size_t n = target.size();
  const std::size_t p = columns.size();
  work.q.resize(n * p);
  work.r.assign(p * p, 0.0);
  work.z.assign(target.begin(), target.end());
  work.qz.assign(p, 0.0);
  coefficients.assign(p, 0.0);
  work.used.assign(p, 0);
  auto& used = work.used;
  for (std::size_t j = 0; j < p; ++j) {
    double* qj = work.q.data() + j * n;
    for (std::size_t i = 0; i < n; ++i) qj[i] = i < columns[j].size() ? columns[j][i] : 0.0;
    const double length = std::sqrt(dot(qj, qj, n));
    // Each projection is taken from what the earlier ones left of qj, not from the original
    // column, which limits the build-up of rounding errors.
    for (std::size_t k = 0; k < j; ++k) {
      if (!used[k]) continue;
      const double* qk = work.q.data() + k * n;
      const double rkj = dot(qk, qj, n);
      work.r[k * p + j] = rkj;
      for (std::size_t i = 0; i < n; ++i) qj[i] -= rkj * qk[i];
    }
    const double rest = std::sqrt(dot(qj, qj, n));
    // A zero column is skipped too, since 0 > 0 is false; its coefficient stays 0.
    if (!(rest > dependent_column * length) || !std::isfinite(rest)) continue;
    used[j] = true;
    work.r[j * p + j] = rest;
    for (std::size_t i = 0; i < n; ++i) qj[i] /= rest;
    const double c = dot(qj, work.z.data(), n);
    work.qz[j] = c;
    for (std::size_t i = 0; i < n; ++i) work.z[i] -= c * qj[i];
  }
  // A skipped column may have left entries in r, but its coefficient of 0 cancels them here.
  for (std::size_t j = p; j-- > 0;) {
    if (!used[j]) continue;
    double s = work.qz[j];
    for (std::size_t k = j + 1; k < p; ++k) s -= work.r[j * p + k] * coefficients[k];
    coefficients[j] = s / work.r[j * p + j];
  }
  return dot(work.z.data(), work.z.data(), n);
}

}  // namespace fit
