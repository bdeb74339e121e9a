// What a user of the tool can check on its output: a narrow line takes the
// shape of the chosen apodization's instrument line shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "core/plan.h"
#include "transform/apodization.h"
#include "transform/convolve.h"
#include "transform/fft.h"
#include "transform/field_of_view.h"
#include "transform/line_shape.h"

namespace {

struct Shape {
  double first_zero;  // distance from the centre to the first zero crossing
  double fwhm;
  double deepest_lobe;  // most negative value relative to the peak
};

using transform::ApodizationFunction;

// The line-shape model of the apodization whose function is `window`, with
// nothing else (code -1 when no apodization has it).
transform::LineShapeModel model_of(ApodizationFunction window) {
  transform::LineShapeModel m;
  m.apodization = -1;
  for (const transform::Apodization& a : transform::apodizations()) {
    if (a.function == window) m.apodization = a.code();
  }
  return m;
}

// Reduces an impulse in transmittance loss with a transform that samples the
// output 16 times finer than the input, and measures the resulting line.
Shape line_shape(transform::ApodizationFunction window, double L, double dfin) {
  const int nfwd = 256, nbwd = 4096, centre = 128;
  core::TransformPlan plan;
  plan.forward_points = nfwd;
  plan.forward_log2 = 8;
  plan.backward_points = nbwd;
  plan.backward_log2 = 12;
  plan.band_low = 0.0;
  plan.forward_spacing = dfin;
  plan.backward_spacing = dfin * nfwd / nbwd;
  plan.band_high = nfwd * dfin;
  std::vector<double> yu(nfwd, 1.0), xout(nbwd), yout(nbwd);
  yu[centre] = 0.0;  // all light absorbed in one sample
  std::vector<std::complex<double>> work(nbwd);
  transform::FftTwiddles twiddles;
  transform::convolve(L, 0.0, model_of(window), yu, plan, work, twiddles, xout, yout);
  const int peak = centre * nbwd / nfwd;
  std::vector<double> loss(nbwd);
  for (int i = 0; i < nbwd; ++i) loss[static_cast<std::size_t>(i)] = 1.0 - yout[static_cast<std::size_t>(i)];
  const double top = loss[static_cast<std::size_t>(peak)];
  Shape s{0.0, 0.0, 0.0};
  int half = peak;
  while (loss[static_cast<std::size_t>(half)] > top / 2) ++half;
  s.fwhm = 2 * (xout[static_cast<std::size_t>(half)] - xout[static_cast<std::size_t>(peak)]);
  int zero = peak;
  while (zero < nbwd - 1 && loss[static_cast<std::size_t>(zero)] > 0 &&
         loss[static_cast<std::size_t>(zero + 1)] <= loss[static_cast<std::size_t>(zero)]) {
    ++zero;
  }
  s.first_zero = xout[static_cast<std::size_t>(zero)] - xout[static_cast<std::size_t>(peak)];
  for (int i = peak; i < peak + nbwd / 8; ++i) {
    s.deepest_lobe = std::min(s.deepest_lobe, loss[static_cast<std::size_t>(i)] / top);
  }
  return s;
}

TEST(LineShape, BoxcarGivesASincWithItsZerosAndSidelobe) {
  const double dfin = 0.125, L = 64 / (256 * dfin);  // window ends halfway
  Shape box = line_shape(transform::boxcar, L, dfin);
  const double step = dfin / 16;
  EXPECT_NEAR(box.first_zero, 1 / (2 * L), 1.5 * step);
  EXPECT_NEAR(box.deepest_lobe, -0.217, 0.01);
  EXPECT_NEAR(box.fwhm, 1.207 / (2 * L), 2 * step);  // sinc: FWHM 1.207 / (2L)
}

TEST(LineShape, SmoothWindowsWidenTheLineAndDampTheSidelobes) {
  const double dfin = 0.125, L = 64 / (256 * dfin);
  Shape box = line_shape(transform::boxcar, L, dfin);
  for (int code = 1; code <= 6; ++code) {
    Shape s = line_shape(transform::apodization_function(code), L, dfin);
    EXPECT_GT(s.fwhm, 1.05 * box.fwhm) << code;
    EXPECT_GT(s.deepest_lobe, 0.6 * box.deepest_lobe) << code;
  }
  // The triangle's line shape is a squared sinc: no negative lobe at all.
  EXPECT_GT(line_shape(transform::triangle, L, dfin).deepest_lobe, -1e-9);
  // The Norton-Beer functions widen the line in order weak, medium, strong.
  double weak = line_shape(transform::nb_weak, L, dfin).fwhm;
  double medium = line_shape(transform::nb_medium, L, dfin).fwhm;
  double strong = line_shape(transform::nb_strong, L, dfin).fwhm;
  EXPECT_LT(weak, medium);
  EXPECT_LT(medium, strong);
}

// The reduction's way with the instrument (the field of view on the grid
// before the transform, the phase error and modulation loss on the
// interferogram) gives a narrow line the shape line-shape describes: a line
// at 2000 cm-1 absorbed in one sample of a 0.01 cm-1 grid, reduced at
// 1 cm-1, against compute_line_shape, both normalised to their peaks.
TEST(LineShape, ReductionWithTheInstrumentGivesTheDescribedShape) {
  struct Case {
    std::int32_t apodization;
    double fov, phase, loss;
  };
  const Case cases[] = {{0, 50.0, 0.0, 0.0}, {5, 50.0, 0.0, 0.0}, {4, 0.0, 0.4, 0.0},
                        {4, 0.0, 0.0, 0.5},  {0, 30.0, -0.3, 0.3}};
  const int log2 = 18, n = 1 << log2;
  const double dfin = 0.01, band_low = 800.0, nu0 = 2000.0;
  const auto line = static_cast<std::size_t>(std::lround((nu0 - band_low) / dfin));
  core::TransformPlan plan;
  plan.forward_points = plan.backward_points = n;
  plan.forward_log2 = plan.backward_log2 = log2;
  plan.band_low = band_low;
  plan.forward_spacing = plan.backward_spacing = dfin;
  plan.band_high = band_low + n * dfin;
  std::vector<std::complex<double>> work(n);
  std::vector<double> xout(n), yout(n);
  transform::FftTwiddles twiddles;
  for (const Case& c : cases) {
    SCOPED_TRACE("apodization " + std::to_string(c.apodization) + " fov " + std::to_string(c.fov) +
                 " phase " + std::to_string(c.phase) + " loss " + std::to_string(c.loss));
    transform::LineShapeModel m;
    m.apodization = c.apodization;
    m.field_of_view = c.fov;
    m.phase = c.phase;
    m.modulation_loss = c.loss;
    std::fill(work.begin(), work.end(), std::complex<double>(1.0, 0.0));
    work[line] = 0.0;
    transform::spread_by_field_of_view(m.field_of_view, band_low, dfin, work);
    transform::convolve_in_place(1.0, 0.0, m, plan, work, twiddles, xout, yout);
    transform::LineShape described;
    transform::compute_line_shape(1.0, m, nu0, dfin, described);
    double top = 0.0;
    for (double y : yout) top = std::max(top, 1.0 - y);
    double worst = 0.0;
    for (std::size_t i = 0; i < described.offset.size(); ++i) {
      const auto k = static_cast<std::size_t>(
          std::lround((nu0 + described.offset[i] - band_low) / dfin));
      ASSERT_NEAR(xout[k], nu0 + described.offset[i], 1e-6);
      worst = std::max(worst, std::fabs((1.0 - yout[k]) / top - described.shape[i]));
    }
    EXPECT_LT(worst, 3e-3);
  }
}

}  // namespace
