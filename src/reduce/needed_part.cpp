/*
 * Flattens the points outside the kept range and limits extreme ones inside it, in whichever
 * quantity the spectrum holds.
 */
#include "reduce/needed_part.h"

#include <cmath>

namespace reduce {

double needed_margin(double resolution) { return needed_margin_resolutions * resolution; }

Clamped keep_needed_part(core::Spectrum& s, double lo, double hi) {
  const double outside = s.holds_transmittance ? 1.0 : 0.0;
  // Transmittance falls as absorbance rises, so the lower limit of -1 becomes an upper limit of
  // 10.
  const double limit = s.holds_transmittance ? std::pow(10.0, -lowest_absorbance) : lowest_absorbance;
  Clamped clamped;
  const std::size_t n = static_cast<std::size_t>(s.npts);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = s.x[i];
    double& y = s.y[i];
    // Negated so that a NaN wavenumber counts as outside.
    if (!(x >= lo && x <= hi)) {
      y = outside;
      continue;
    }
    const bool impossible = s.holds_transmittance ? y > limit : y < limit;
    if (!impossible) continue;
    y = limit;
    // First and last hits serve as lowest and highest, which needs ascending x.
    if (clamped.count == 0) clamped.low = x;
    clamped.high = x;
    ++clamped.count;
  }
  return clamped;
}

}  // namespace reduce
