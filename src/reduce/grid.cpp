#include "reduce/grid.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "reduce/labels.h"

namespace reduce {

namespace {

// Offset that moves the grid onto the input: the grid point nearest to the
// first input point (grid starting below the input), or else the input point
// nearest to the first grid point. Ties keep the lower index.
double pin_offset(const core::Spectrum& s, double dfinu, std::int32_t k1, std::int32_t k2) {
  const double xs = k1 * dfinu;
  double dmin = 9.0e9;
  if (xs < s.x[0]) {
    long long kbest = k1;
    for (long long k = k1; k <= k2; ++k) {
      double d = std::fabs(static_cast<double>(k) * dfinu - s.x[0]);
      if (d < dmin) {
        dmin = d;
        kbest = k;
      }
    }
    return s.x[0] - static_cast<double>(kbest) * dfinu;
  }
  std::int32_t jbest = 1;
  for (std::int32_t j = 1; j <= s.npts; ++j) {
    double d = std::fabs(xs - s.x[static_cast<std::size_t>(j - 1)]);
    if (d < dmin) {
      dmin = d;
      jbest = j;
    }
  }
  return s.x[static_cast<std::size_t>(jbest - 1)] - xs;
}

// An input point that is not where the grid expects it (xin 0: none there).
[[noreturn]] void mismatch(long long k, std::int32_t j, double xu, long long i, double xin) {
  throw core::RangeError(core::RangeError::GridPoint{k, j, static_cast<std::int32_t>(i)}, xu, xin);
}

}  // namespace

double lay_grid(const core::Spectrum& s, const core::TransformPlan& plan,
                std::span<std::complex<double>> yus) {
  const double dfinu = plan.forward_spacing;
  const std::int32_t k1 = first_grid_index(plan, s.spacing);
  const std::int32_t k2 = core::itrunc(plan.band_high / s.spacing + 0.5);
  const double offset = pin_offset(s, dfinu, k1, k2);
  const double xs = k1 * dfinu;
  const double r = (xs + offset - s.x[0]) / dfinu;
  core::fpcheck();
  const long long istart = 1LL + core::itrunc(std::floor(r + 0.2));
  const double tolerance = 0.1 * dfinu;
  const double xfirst = s.x[0];
  const double xlast = s.x[static_cast<std::size_t>(s.npts - 1)];

  // Grid points k1 .. k2-1, but never fewer than the ns/2 the transform
  // reads and never more than the arrays hold.
  long long count = std::max<long long>(static_cast<long long>(k2) - k1, plan.forward_points);
  count = std::min<long long>(count, static_cast<long long>(yus.size()));
  for (std::int32_t j = 1; j <= count; ++j) {
    const long long k = static_cast<long long>(k1) + (j - 1);
    const double xu = static_cast<double>(k) * dfinu + offset;
    double yu = 1.0;
    if (xfirst <= xu && xu <= xlast) {
      const long long i = istart - 1 + j;
      if (i < 1 || i > s.npts) mismatch(k, j, xu, i, 0.0);
      const double xi = s.x[static_cast<std::size_t>(i - 1)];
      yu = s.y[static_cast<std::size_t>(i - 1)];
      if (std::fabs(xi - xu) > tolerance) mismatch(k, j, xu, i, xi);
    }
    yus[static_cast<std::size_t>(j - 1)] = {yu, 0.0};
  }
  core::fpcheck();
  return offset;
}

}  // namespace reduce
