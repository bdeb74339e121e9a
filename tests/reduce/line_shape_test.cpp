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

namespace {

struct Shape {
  double first_zero;  // distance from the centre to the first zero crossing
  double fwhm;
  double deepest_lobe;  // most negative value relative to the peak
};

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
  transform::convolve(L, 0.0, window, yu, plan, work, twiddles, xout, yout);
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

}  // namespace
