#include "transform/convolve.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>

#include "core/errors.h"
#include "transform/fft.h"

namespace transform {

namespace {

// 2 pi as the pipeline holds it.
constexpr double two_pi = 6.283185307179586;

// Refuses a transform of n = 2^log_n points that is not a power of two
// within 1 .. limit (the storage given), or a missing apodization.
void require_length(std::int32_t n, std::int32_t log_n, std::size_t limit, const char* which) {
  const bool fits = log_n >= 0 && log_n <= 30 && n >= 1 && static_cast<std::size_t>(n) <= limit &&
                    n == (std::int32_t{1} << log_n);
  if (!fits) {
    throw core::ArgumentError(std::string("The ") + which + " transform's length " + std::to_string(n) +
                              " is not 2^" + std::to_string(log_n) + " within the " +
                              std::to_string(limit) + " points of its storage");
  }
}

void require_apodization(const InterferogramWeight& weight) {
  if (!weight.valid()) throw core::ArgumentError("No apodization function to convolve with");
}

void require_apodization(const LineShapeModel& model) { require_apodization(InterferogramWeight(model)); }

// The interferogram; element k (counted from 1) is at index k - 1.
class Interferogram {
 public:
  explicit Interferogram(std::complex<double>* data) : data_(data) {}
  std::complex<double>& operator()(std::int32_t k) const {
    return data_[static_cast<std::size_t>(k - 1)];
  }

 private:
  std::complex<double>* data_;
};

// Divides every element by point_count (the forward transform's normalisation),
// then multiplies both halves of the interferogram by the weight at |path
// difference| (the apodization times the modulation left) and by
// exp(-i (2 pi shift x + phase)) at the signed path difference x (the
// transforms' signs make that the shape cos(2 pi x d - phase) of
// line_shape_model.h): the conjugate factor on the mirror half keeps the
// spectrum real, and the backward transform's real part counts the
// unmirrored elements' phase as cos(phase), as the line shape's integral
// does.
// Elements 1 (x = 0) and nmid (shared by both halves) are treated once, with
// the positive path difference; together with the mirrors every element is
// visited once.
//
// Only elements 1 .. last (and their mirrors) are treated: a cut drops the
// others unread.
//
// Three shortcuts keep every result: every apodization is exactly 0 beyond path_limit
// (where path_limit < x), so it is not evaluated there; without a shift or a
// phase error the phase phase_rate * x is a zero, whose cosine is exactly 1 and whose sine is that zero
// itself; where the apodization is 0 the products are zeros whatever the phase
// factor. Such a zero may differ from the long way's in its sign only, and a
// signed zero cannot change a later sum that is not itself zero (nor a zero
// into a non-zero): the transmittance that comes out is the same, or zero
// either way.
void apodize_and_shift(const Interferogram& element, double path_limit, double phase_rate,
                       double phase, const InterferogramWeight& weight_at, std::int32_t nfwd,
                       std::int32_t last, double dx, double point_count) {
  const std::int32_t nmid = nfwd / 2 + 1;
  const bool shifted = phase_rate != 0.0 || phase != 0.0;
  // A phase error scales the line shape's area, and so a flat spectrum, by
  // cos(phase); the background the instrument ratios against has the same
  // error, so the transmittance is divided by it.
  const double ratio = phase != 0.0 ? 1.0 / std::cos(phase) : 1.0;
  for (std::int32_t k = 1; k <= last; ++k) {
    const bool mirrored = k != 1 && k != nmid;
    std::complex<double>& a = element(k);
    std::complex<double>& b = element(mirrored ? nfwd - k + 2 : k);
    const double x = static_cast<double>(k - 1) * dx;
    double weight = (path_limit < x) ? 0.0 : weight_at(x, path_limit);
    if (phase != 0.0) weight *= ratio;
    if (weight == 0.0) {
      a = 0.0;
      b = 0.0;
      continue;
    }
    const double arg = phase != 0.0 ? phase_rate * x - phase : phase_rate * x;
    const double phase_re = shifted ? std::cos(arg) : 1.0;
    const double phase_im = shifted ? std::sin(arg) : arg;

    // (weight * element k) * e
    const double sr = a.real() / point_count;
    const double si = a.imag() / point_count;
    const double ar = weight * sr;
    const double ai = weight * si;
    a = {ar * phase_re - ai * phase_im, ar * phase_im + ai * phase_re};

    if (mirrored) {
      // conj(weight * e) * element m, m the mirror element at -x
      const double cr = weight * phase_re;
      const double ci = -(weight * phase_im);
      const double br = b.real() / point_count;
      const double bi = b.imag() / point_count;
      b = {cr * br - ci * bi, cr * bi + ci * br};
    }
  }
}

// Zero fill from nfwd to nbwd > nfwd: the negative path differences move to
// the top end (copied from the top down, so nothing is overwritten before it
// is moved) and everything between the two halves becomes 0.
void zero_fill(const Interferogram& element, std::int32_t nfwd, std::int32_t nbwd) {
  const std::int32_t hfwd = nfwd / 2;
  const std::int32_t hbwd = nbwd / 2;
  for (std::int32_t t = 1; t <= nbwd - hbwd; ++t) {
    const std::int32_t d = nbwd - t + 1;
    const std::int32_t s = nfwd - t + 1;
    if (t < hfwd) {
      element(d) = element(s);
    } else {
      element(d) = 0.0;
      if (t > hfwd + 1) element(t) = 0.0;
    }
  }
}

// Cut from nfwd to nbwd < nfwd: path differences 0 .. hbwd*dx stay, the
// last hbwd - 1 negative ones move down behind them, the rest is dropped.
void cut(const Interferogram& element, std::int32_t nfwd, std::int32_t nbwd) {
  const std::int32_t hbwd = nbwd / 2;
  for (std::int32_t t = 1; t <= hbwd - 1; ++t) element(hbwd + 1 + t) = element(nfwd - hbwd + 1 + t);
}

}  // namespace

void convolve_in_place(double path_limit, double shift, const LineShapeModel& model,
                       const TransformPlan& plan, std::span<std::complex<double>> work,
                       FftTwiddles& twiddles, std::span<double> xout, std::span<double> yout) {
  const std::int32_t nfwd = plan.forward_points;
  const std::int32_t nbwd = plan.backward_points;
  require_apodization(model);
  require_length(nfwd, plan.forward_log2, work.size(), "forward");
  require_length(nbwd, plan.backward_log2, std::min({work.size(), xout.size(), yout.size()}), "backward");

  fft(work.data(), plan.forward_log2, nfwd, +1, twiddles);
  convolve_transformed(path_limit, shift, model, plan, work, twiddles, xout, yout);
}

void convolve_transformed(double path_limit, double shift, const LineShapeModel& model,
                          const TransformPlan& plan, std::span<std::complex<double>> work,
                          FftTwiddles& twiddles, std::span<double> xout, std::span<double> yout) {
  const double phase_rate = -two_pi * shift;
  const std::int32_t nfwd = plan.forward_points;
  const std::int32_t nbwd = plan.backward_points;
  const InterferogramWeight weight(model);
  require_apodization(weight);
  require_length(nfwd, plan.forward_log2, work.size(), "forward");
  require_length(nbwd, plan.backward_log2, std::min({work.size(), xout.size(), yout.size()}), "backward");

  std::complex<double>* const data = work.data();
  const Interferogram element(data);
  const double dx = 1.0 / (plan.band_high - plan.band_low);
  // A cut keeps path differences up to element nbwd / 2 + 1 and their mirrors.
  const std::int32_t last = std::min(nfwd, nbwd) / 2 + 1;
  apodize_and_shift(element, path_limit, phase_rate, model.phase, weight, nfwd, last, dx,
                    static_cast<double>(nfwd));

  if (nfwd < nbwd) {
    zero_fill(element, nfwd, nbwd);
  } else if (nfwd > nbwd) {
    cut(element, nfwd, nbwd);
  }

  fft(data, plan.backward_log2, nbwd, -1, twiddles);
  for (std::int32_t i = 1; i <= nbwd; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    yout[at] = element(i).real();
    xout[at] = plan.band_low + static_cast<double>(i - 1) * plan.backward_spacing;
  }
}

void convolve(double path_limit, double shift, const LineShapeModel& model,
              std::span<const double> yu, const TransformPlan& plan,
              std::span<std::complex<double>> work, FftTwiddles& twiddles, std::span<double> xout,
              std::span<double> yout) {
  const std::int32_t nfwd = plan.forward_points;
  require_length(nfwd, plan.forward_log2, std::min(work.size(), yu.size()), "forward");
  for (std::int32_t i = 0; i < nfwd; ++i) {
    work[static_cast<std::size_t>(i)] = {yu[static_cast<std::size_t>(i)], 0.0};
  }
  convolve_in_place(path_limit, shift, model, plan, work, twiddles, xout, yout);
}

}  // namespace transform
