#include "reduce/transmittance.h"

#include <cmath>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "core/report_numbers.h"

namespace reduce {

void to_transmittance(const Settings& p, core::Spectrum& s) {
  const double scale = p.scale_absorbance ? p.scale_factor2 * p.scale_factor1 : 1.0;
  core::fpcheck();
  // With finite absorbance and scale, the product can only overflow, and the
  // power of ten (positive base) can only overflow or underflow: both
  // failures show as an infinity, tested per point without the flags.
  double* const y = s.y.data();
  const std::size_t n = static_cast<std::size_t>(s.npts);
  if (s.holds_transmittance) {
    if (scale == 1.0) return;
    for (std::size_t i = 0; i < n; ++i) {
      if (y[i] > 0.0) {
        const double t = std::pow(y[i], scale);
        if (std::isinf(t)) {
          core::fpclear();
          throw core::MathError(core::report::pow_overflow, "**");
        }
        y[i] = t;
      }
    }
    core::fpcheck();
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double exponent = -(y[i] * scale);
    if (std::isinf(exponent)) core::fpfail(core::report::fp_overflow);
    const double t = std::pow(10.0, exponent);
    if (std::isinf(t)) {
      core::fpclear();
      throw core::MathError(core::report::pow_overflow, "**");
    }
    y[i] = t;
  }
  core::fpcheck();
}

}  // namespace reduce
