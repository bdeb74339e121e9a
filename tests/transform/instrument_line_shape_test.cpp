// The line shape of an instrument with a field of view, a phase error and a
// modulation loss against the integrals that define it, evaluated the long
// way: the apodized shape 2 int_0^L w(x) m(x) cos(2 pi x d - phi) dx by the
// midpoint rule with a cosine per panel, and the field of view as the mean
// of that shape over the rays, a line at nu0 seen at nu0 mu by the ray with
// mu = cos(t), mu uniform over cos(a) .. 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "transform/apodization.h"
#include "transform/field_of_view.h"
#include "transform/line_shape.h"
#include "transform/line_shape_model.h"

namespace {

constexpr double pi = 3.141592653589793;

// The apodized shape with phase and loss at offsets lo, lo + step, ...
struct Tabled {
  double lo = 0.0;
  double step = 0.0;
  std::vector<double> value;
  double at(double d) const {
    const double u = (d - lo) / step;
    const auto i = static_cast<std::size_t>(std::floor(u));
    if (u < 0.0 || i + 1 >= value.size()) return 0.0;
    const double t = u - static_cast<double>(i);
    return value[i] + t * (value[i + 1] - value[i]);
  }
};

Tabled ray_shape(const transform::LineShapeModel& m, double L, double lo, double hi, double step) {
  const transform::ApodizationFunction w = transform::apodization_function(m.apodization);
  constexpr int panels = 2000;
  const double h = L / panels;
  std::vector<double> weight(panels);
  for (int j = 0; j < panels; ++j) {
    const double x = (j + 0.5) * h;
    weight[static_cast<std::size_t>(j)] = w(x, L) * (1.0 - m.modulation_loss * x / L) * 2.0 * h;
  }
  Tabled t;
  t.lo = lo;
  t.step = step;
  for (double d = lo; d <= hi + step; d += step) {
    double s = 0.0;
    for (int j = 0; j < panels; ++j)
      s += weight[static_cast<std::size_t>(j)] * std::cos(2.0 * pi * (j + 0.5) * h * d - m.phase);
    t.value.push_back(s);
  }
  return t;
}

// The ray mean of `shape` for a line at nu0 with the model's field of view.
double over_rays(const Tabled& shape, const transform::LineShapeModel& m, double nu0, double d) {
  if (m.field_of_view == 0.0) return shape.at(d);
  const double cos_a = std::cos(0.5 * m.field_of_view * 1e-3);
  constexpr int rays = 600;
  double s = 0.0;
  for (int k = 0; k < rays; ++k) {
    const double mu = cos_a + (1.0 - cos_a) * (k + 0.5) / rays;
    s += shape.at(d + nu0 * (1.0 - mu));  // the ray's line lies nu0 (1 - mu) below nu0
  }
  return s / rays;
}

struct Figures {
  double centroid;
  double peak_over_area;  // 1/cm-1
  double fwhm;
};

Figures figures_of(const std::vector<double>& d, const std::vector<double>& s) {
  double area = 0.0, moment = 0.0;
  std::size_t peak = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    area += s[i];
    moment += d[i] * s[i];
    if (s[i] > s[peak]) peak = i;
  }
  const double step = d[1] - d[0];
  const double half = 0.5 * s[peak];
  std::size_t hi = peak, lo = peak;
  while (hi + 1 < s.size() && s[hi + 1] > half) ++hi;
  while (lo > 0 && s[lo - 1] > half) --lo;
  const double right = d[hi] + step * (s[hi] - half) / (s[hi] - s[hi + 1]);
  const double left = d[lo] - step * (s[lo] - half) / (s[lo] - s[lo - 1]);
  return {moment / area, s[peak] / (area * step), right - left};
}

// A narrow line at 2000 cm-1, resolution 1 cm-1, two fields of view, each
// apodization: the centroid within 0.003 cm-1, the peak (over the area) and
// the width within 1 % of the ray integral's.
TEST(InstrumentLineShape, FieldOfViewAgainstTheRayIntegral) {
  const double res = 1.0, nu0 = 2000.0, spacing = 0.01;
  for (const transform::Apodization& a : transform::apodizations()) {
    transform::LineShapeModel plain;
    plain.apodization = a.code();
    const Tabled shape = ray_shape(plain, 1.0 / res, -5.7, 5.7, 0.005);
    for (const double fov : {20.0, 50.0}) {
      SCOPED_TRACE(std::string(a.name) + ", FOV " + std::to_string(fov) + " mrad");
      transform::LineShapeModel m = plain;
      m.field_of_view = fov;
      transform::LineShape computed;
      transform::compute_line_shape(res, m, nu0, spacing, computed);
      std::vector<double> exact(computed.offset.size());
      for (std::size_t i = 0; i < exact.size(); ++i)
        exact[i] = over_rays(shape, m, nu0, computed.offset[i]);
      const Figures want = figures_of(computed.offset, exact);
      const Figures got = figures_of(computed.offset, computed.shape);
      EXPECT_NEAR(got.centroid, want.centroid, 0.003);
      EXPECT_NEAR(got.peak_over_area, want.peak_over_area, 0.01 * want.peak_over_area);
      EXPECT_NEAR(got.fwhm, want.fwhm, 0.01 * want.fwhm);
      EXPECT_NEAR(computed.fwhm, want.fwhm, 0.01 * want.fwhm);
      // The box moves the centroid down by half its width, nu0 (1 - cos a) / 2.
      const double box = nu0 * (1.0 - std::cos(0.5 * fov * 1e-3));
      EXPECT_NEAR(got.centroid, -0.5 * box, 0.003);
    }
  }
}

// Phase error and modulation loss, alone, together and with a field of view:
// the whole shape, normalised to its peak, on the integral's, and the phase's
// sign: a positive phase raises the high-wavenumber side.
TEST(InstrumentLineShape, PhaseAndLossAgainstTheIntegral) {
  struct Case {
    std::int32_t apodization;
    double fov, phase, loss;
  };
  const Case cases[] = {
      {0, 0.0, 0.3, 0.0},  {4, 0.0, -0.5, 0.0}, {0, 0.0, 0.0, 0.5}, {3, 0.0, 0.0, 0.9},
      {5, 0.0, 0.2, 0.4},  {0, 40.0, 0.3, 0.2}, {6, 0.0, 3.0, 0.0},
  };
  const double res = 0.5, nu0 = 1500.0, spacing = 0.005;
  for (const Case& c : cases) {
    SCOPED_TRACE("apodization " + std::to_string(c.apodization) + " fov " + std::to_string(c.fov) +
                 " phase " + std::to_string(c.phase) + " loss " + std::to_string(c.loss));
    transform::LineShapeModel m;
    m.apodization = c.apodization;
    m.field_of_view = c.fov;
    m.phase = c.phase;
    m.modulation_loss = c.loss;
    transform::LineShape computed;
    transform::compute_line_shape(res, m, nu0, spacing, computed);
    const Tabled shape = ray_shape(m, 1.0 / res, -2.9, 2.9, 0.004);
    std::vector<double> exact(computed.offset.size());
    double top = 0.0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
      exact[i] = over_rays(shape, m, nu0, computed.offset[i]);
      top = std::max(top, exact[i]);
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < exact.size(); ++i)
      worst = std::max(worst, std::fabs(computed.shape[i] - exact[i] / top));
    EXPECT_LT(worst, 2e-3);
    if (c.fov == 0.0 && c.phase != 0.0 && std::fabs(c.phase) < 1.0) {
      // Either side of the line at its half width: the raised side is the phase's.
      const std::size_t centre = computed.offset.size() / 2;
      const auto k = static_cast<std::size_t>(std::lround(0.5 * computed.fwhm / spacing));
      EXPECT_EQ(computed.shape[centre + k] > computed.shape[centre - k], c.phase > 0.0);
    }
  }
}

// The grid's field of view: a flat transmittance stays flat, a straight one
// takes the ray integral's mean, int T(nu')/nu' dnu' / ln(1/cos a) over
// nu .. nu/cos(a), and beyond the last point the last value continues.
TEST(InstrumentLineShape, FieldOfViewOnTheGridKeepsFlatAndStraightSpectra) {
  const double first = 1000.0, step = 0.01, fov = 60.0;
  const std::size_t n = 20000;
  const double cos_a = std::cos(0.5 * fov * 1e-3);
  std::vector<std::complex<double>> flat(n, {0.7, 0.0});
  transform::spread_by_field_of_view(fov, first, step, flat);
  for (const std::complex<double>& v : flat) {
    ASSERT_NEAR(v.real(), 0.7, 1e-10);  // the interpolant of 1/nu: (step/nu)^2
    ASSERT_EQ(v.imag(), 0.0);
  }
  const double slope = 1e-4;
  std::vector<std::complex<double>> straight(n);
  for (std::size_t i = 0; i < n; ++i) straight[i] = {0.2 + slope * static_cast<double>(i) * step, 0.0};
  transform::spread_by_field_of_view(fov, first, step, straight);
  const std::size_t reach = static_cast<std::size_t>((first + n * step) * (1.0 / cos_a - 1.0) / step);
  for (std::size_t i = 0; i + reach + 2 < n; i += 97) {
    const double nu = first + static_cast<double>(i) * step;
    // T = alpha + slope nu, alpha = 0.2 - slope first.
    const double alpha = 0.2 - slope * first;
    const double want = alpha + slope * nu * (1.0 / cos_a - 1.0) / std::log(1.0 / cos_a);
    ASSERT_NEAR(straight[i].real(), want, 1e-10) << i;
  }
  // The last point's box lies beyond the grid: the last value.
  EXPECT_NEAR(straight[n - 1].real(), 0.2 + slope * static_cast<double>(n - 1) * step, 1e-10);
  // No field of view: nothing changes.
  std::vector<std::complex<double>> same(n, {0.3, 0.0});
  transform::spread_by_field_of_view(0.0, first, step, same);
  EXPECT_TRUE(std::all_of(same.begin(), same.end(), [](auto v) { return v == std::complex<double>(0.3, 0.0); }));
}

// The table's ranges, as every way in refuses them.
TEST(InstrumentLineShape, ParametersOutsideTheirValuesAreFound) {
  struct Case {
    double fov, phase, loss;
    const char* outside;  // option, or "" for none
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, ""},        {1000.0, pi, 0.999, ""},       {-0.1, 0.0, 0.0, "--fov"},
      {NAN, 0.0, 0.0, "--fov"},   {1000.5, 0.0, 0.0, "--fov"},   {0.0, 3.2, 0.0, "--phase"},
      {0.0, -3.2, 0.0, "--phase"}, {0.0, 0.0, 1.0, "--modulation-loss"},
      {0.0, 0.0, -0.01, "--modulation-loss"}, {5.0, 0.0, INFINITY, "--modulation-loss"},
  };
  for (const Case& c : cases) {
    transform::LineShapeModel m;
    m.field_of_view = c.fov;
    m.phase = c.phase;
    m.modulation_loss = c.loss;
    const transform::InstrumentParameter* p = transform::first_outside(m);
    EXPECT_EQ(p == nullptr ? std::string() : std::string(p->option), c.outside)
        << c.fov << " " << c.phase << " " << c.loss;
  }
}

}  // namespace
