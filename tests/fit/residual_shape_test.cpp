// Where a verdict says the misfit lies: a step that the fitted baseline
// only partly took, a band the model lacks, or noise.
#include "fit/residual_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct Residual {
  std::vector<double> x;
  std::vector<double> r;
  std::vector<std::vector<double>> baseline;  // 1 and u, as a degree-1 fit has
};

// `shape` at x = 1000..3000 less its least-squares line, as the residual of
// a fit with a straight baseline is.
template <class Shape>
Residual after_a_line(Shape shape) {
  Residual d;
  const std::size_t n = 801;
  std::vector<double> one(n, 1.0), u(n);
  for (std::size_t i = 0; i < n; ++i) {
    d.x.push_back(1000.0 + 2.5 * static_cast<double>(i));
    u[i] = (d.x[i] - 2000.0) / 1000.0;
    d.r.push_back(shape(d.x[i], i));
  }
  double mean = 0.0, slope = 0.0, uu = 0.0;
  for (std::size_t i = 0; i < n; ++i) mean += d.r[i] / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    slope += u[i] * d.r[i];
    uu += u[i] * u[i];
  }
  for (std::size_t i = 0; i < n; ++i) d.r[i] -= mean + slope / uu * u[i];
  d.baseline = {one, u};
  return d;
}

TEST(ResidualShape, AStepTheBaselineHalfTookIsFoundWhereItIsAtItsFullHeight) {
  // A straight baseline takes a quarter of a mid-window step's sum of
  // squares and leaves a sawtooth; the step fitted beside it takes the rest.
  for (const double at : {1300.0, 2001.25, 2700.0}) {
    const Residual d = after_a_line([&](double x, std::size_t) { return x > at ? 0.2 : 0.0; });
    const fit::ResidualShape s = fit::residual_shape(d.x, d.r, d.baseline);
    EXPECT_NEAR(s.step_at, at, 2.5) << at;
    EXPECT_NEAR(s.step, 0.2, 1e-9) << at;
    EXPECT_NEAR(s.step_share, 1.0, 1e-9) << at;
  }
}

TEST(ResidualShape, ABandTheModelLacksIsATenthOfTheWindowNotAStep) {
  const Residual d = after_a_line(
      [](double x, std::size_t) { return 0.1 * std::exp(-std::pow((x - 2450.0) / 30.0, 2)); });
  const fit::ResidualShape s = fit::residual_shape(d.x, d.r, d.baseline);
  EXPECT_LT(s.step_share, fit::telling_share);
  EXPECT_GT(s.region_share, 0.8);
  EXPECT_LE(s.region_low, 2450.0);
  EXPECT_GE(s.region_high, 2450.0);
  EXPECT_NEAR(s.region_high - s.region_low, 200.0, 1e-9);
}

TEST(ResidualShape, NoiseHasNeitherAStepNorARegion) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.01);
  const Residual d = after_a_line([&](double, std::size_t) { return noise(random); });
  const fit::ResidualShape s = fit::residual_shape(d.x, d.r, d.baseline);
  EXPECT_LT(s.step_share, 0.05);
  EXPECT_LT(s.region_share, 0.2);
}

TEST(ResidualShape, ASpikeAtAnEndIsNotAStepAndTooFewPointsGiveNothing) {
  const Residual d = after_a_line([](double, std::size_t i) { return i == 800 ? 1.0 : 0.0; });
  const fit::ResidualShape s = fit::residual_shape(d.x, d.r, d.baseline);
  EXPECT_LT(s.step_share, fit::telling_share);
  EXPECT_GT(s.region_share, 0.9);
  EXPECT_GE(s.region_low, 2800.0);
  const std::vector<double> x{1.0, 2.0, 3.0}, r{0.1, -0.2, 0.1};
  const fit::ResidualShape none = fit::residual_shape(x, r, {});
  EXPECT_EQ(none.step_share, 0.0);
  EXPECT_EQ(none.region_share, 0.0);
}

}  // namespace
