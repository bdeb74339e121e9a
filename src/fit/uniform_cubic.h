// Four-point (cubic Lagrange) interpolation on an evenly spaced grid.
#pragma once

#include <cstddef>
#include <span>

namespace fit {

// Samples y[i] at x0 + i * step (step > 0).
struct UniformGrid {
  double x0 = 0.0;
  double step = 0.0;
  std::span<const double> y;
};

// The cubic through the four samples around x (two on each side) and its
// slope there. x must lie between the second and the second-to-last sample;
// elsewhere the result is NaN.
struct CubicValue {
  double value;
  double slope;
};
CubicValue interpolate(const UniformGrid& grid, double x);

// Where x lies: in the interval j .. j+1, t from 0 to 1 along it; for x
// known to be interpolable, the last interval taken up to its end.
struct CubicPlace {
  std::size_t j;
  double t;
};
inline CubicPlace cubic_place(const UniformGrid& grid, double x) {
  const double u = (x - grid.x0) / grid.step;
  auto j = static_cast<std::size_t>(u);
  if (j + 2 >= grid.y.size()) j = grid.y.size() - 3;
  return {j, u - static_cast<double>(j)};
}

// The Lagrange weights of the nodes -1, 0, 1 and 2 at t.
struct CubicWeights {
  double m, w0, w1, w2;
};
inline CubicWeights cubic_weights(double t) {
  const double tm = t + 1.0;
  const double t1 = t - 1.0;
  const double t2 = t - 2.0;
  return {-(t * t1 * t2) / 6.0, (tm * t1 * t2) / 2.0, -(tm * t * t2) / 2.0, (tm * t * t1) / 6.0};
}

// The value alone, for x known to be interpolable (checked by the caller).
inline double interpolate_value(const UniformGrid& grid, double x) {
  const CubicPlace at = cubic_place(grid, x);
  const CubicWeights w = cubic_weights(at.t);
  const std::size_t j = at.j;
  return w.m * grid.y[j - 1] + w.w0 * grid.y[j] + w.w1 * grid.y[j + 1] + w.w2 * grid.y[j + 2];
}

// Whether x lies where interpolate() has four samples.
bool interpolable(const UniformGrid& grid, double x);

}  // namespace fit
