#include "fit/uniform_cubic.h"

#include <cmath>
#include <limits>

namespace fit {

bool interpolable(const UniformGrid& grid, double x) {
  if (grid.y.size() < 4 || !(grid.step > 0.0)) return false;
  const double u = (x - grid.x0) / grid.step;
  return u >= 1.0 && u <= static_cast<double>(grid.y.size() - 2);
}

CubicValue interpolate(const UniformGrid& grid, double x) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (!interpolable(grid, x)) return {nan, nan};
  const CubicPlace at = cubic_place(grid, x);
  const std::size_t j = at.j;
  const double t = at.t;
  const double ym = grid.y[j - 1];
  const double y0 = grid.y[j];
  const double y1 = grid.y[j + 1];
  const double y2 = grid.y[j + 2];
  const CubicWeights w = cubic_weights(t);
  const double value = w.m * ym + w.w0 * y0 + w.w1 * y1 + w.w2 * y2;
  const double tm = t + 1.0;
  const double t1 = t - 1.0;
  const double t2 = t - 2.0;
  // The derivatives of the weights in t.
  const double dm = -(t1 * t2 + t * t2 + t * t1) / 6.0;
  const double d0 = (t1 * t2 + tm * t2 + tm * t1) / 2.0;
  const double d1 = -(t * t2 + tm * t2 + tm * t) / 2.0;
  const double d2 = (t * t1 + tm * t1 + tm * t) / 6.0;
  const double slope = (dm * ym + d0 * y0 + d1 * y1 + d2 * y2) / grid.step;
  return {value, slope};
}

}  // namespace fit
