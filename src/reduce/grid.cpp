#include "reduce/grid.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "reduce/labels.h"

namespace reduce {

namespace {

// Larger than any distance between wavenumbers the readers accept, so the
// first candidate always becomes the nearest one.
constexpr double no_distance_yet = 9.0e9;

// A grid point up to this fraction of a step below an input point still
// pairs with that point: the offset's rounding may leave the first grid
// point just short of its input point, and it must not pair with the one
// before.
constexpr double pairing_slack = 0.2;

// Grid points may lie this fraction of a step from their input points.
constexpr double pairing_tolerance = 0.1;

// Offset that moves the grid onto the input: the grid point nearest to the
// first input point (grid starting below the input), or else the input point
// nearest to the first grid point. Ties keep the lower index.
double pin_offset(const core::Spectrum& s, double step, std::int32_t first_k, std::int32_t end_k) {
  const double grid_start = first_k * step;
  double nearest = no_distance_yet;
  if (grid_start < s.x[0]) {
    long long k_nearest = first_k;
    for (long long k = first_k; k <= end_k; ++k) {
      double d = std::fabs(static_cast<double>(k) * step - s.x[0]);
      if (d < nearest) {
        nearest = d;
        k_nearest = k;
      }
    }
    return s.x[0] - static_cast<double>(k_nearest) * step;
  }
  std::int32_t j_nearest = 1;
  for (std::int32_t j = 1; j <= s.npts; ++j) {
    double d = std::fabs(grid_start - s.x[static_cast<std::size_t>(j - 1)]);
    if (d < nearest) {
      nearest = d;
      j_nearest = j;
    }
  }
  return s.x[static_cast<std::size_t>(j_nearest - 1)] - grid_start;
}

// An input point that is not where the grid expects it (input_x 0: none there).
[[noreturn]] void mismatch(long long k, std::int32_t j, double grid_x, long long i,
                           double input_x) {
  throw core::RangeError(core::RangeError::GridPoint{k, j, static_cast<std::int32_t>(i)}, grid_x,
                         input_x);
}

}  // namespace

double lay_grid(const core::Spectrum& s, const core::TransformPlan& plan,
                std::span<std::complex<double>> work) {
  const double step = plan.forward_spacing;
  const std::int32_t first_k = first_grid_index(plan, s.spacing);
  const std::int32_t end_k = core::itrunc(plan.band_high / s.spacing + 0.5);
  const double offset = pin_offset(s, step, first_k, end_k);
  const double grid_start = first_k * step;
  const double r = (grid_start + offset - s.x[0]) / step;
  core::fpcheck();
  const long long first_pair = 1LL + core::itrunc(std::floor(r + pairing_slack));
  const double tolerance = pairing_tolerance * step;
  const double xfirst = s.x[0];
  const double xlast = s.x[static_cast<std::size_t>(s.npts - 1)];

  // Grid points first_k .. end_k-1, but never fewer than the forward_points the transform
  // reads and never more than the arrays hold.
  long long count =
      std::max<long long>(static_cast<long long>(end_k) - first_k, plan.forward_points);
  count = std::min<long long>(count, static_cast<long long>(work.size()));
  for (std::int32_t j = 1; j <= count; ++j) {
    const long long k = static_cast<long long>(first_k) + (j - 1);
    const double grid_x = static_cast<double>(k) * step + offset;
    double value = 1.0;
    if (xfirst <= grid_x && grid_x <= xlast) {
      const long long i = first_pair - 1 + j;
      if (i < 1 || i > s.npts) mismatch(k, j, grid_x, i, 0.0);
      const double input_x = s.x[static_cast<std::size_t>(i - 1)];
      value = s.y[static_cast<std::size_t>(i - 1)];
      if (std::fabs(input_x - grid_x) > tolerance) mismatch(k, j, grid_x, i, input_x);
    }
    work[static_cast<std::size_t>(j - 1)] = {value, 0.0};
  }
  core::fpcheck();
  return offset;
}

}  // namespace reduce
