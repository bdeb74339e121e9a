/*
 * Filters, shifts and converts the points in one pass within the same arrays. The write index
 * never passes the read index, so no value is overwritten before it is read. The wavenumbers must
 * ascend, since the loop stops at the first one above the window or the input. The range tests use
 * the label before the offset is taken off.
 */
#include "reduce/select_points.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/fp_guard.h"
#include "core/text_field.h"

namespace reduce {

std::int32_t select_points(const Settings& p, double xfirst, double xlast, double offset,
                           std::int32_t count, std::span<double> xout, std::span<double> yout,
                           std::string_view input_name, Floored* floored) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), xout.size(),
                                  yout.size()});
  std::int32_t num = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double x = xout[k];
    if (x > p.window_high) break;
    if (x > xlast) break;
    if (x < p.window_low) continue;
    if (x < xfirst) continue;
    const double t = yout[k];
    const double shifted = x - offset;
    // Written as a negated comparison so that a NaN is floored too. A floor of 0.001 is written as
    // absorbance 3.
    if (p.min_transmittance > 0.0 && !(t >= p.min_transmittance)) {
      xout[static_cast<std::size_t>(num)] = shifted;
      yout[static_cast<std::size_t>(num)] = -std::log10(p.min_transmittance);
      ++num;
      if (floored) {
        if (floored->count == 0) floored->low = shifted;
        floored->high = shifted;
        ++floored->count;
      }
      continue;
    }
    if (t <= 0.0) {
      // Checked first, so a pending floating-point failure is reported ahead of the transmittance
      // it may have spoiled.
      core::fpcheck();
      throw core::RangeError(core::RangeError::What::transmittance, shifted, 0.0,
                             std::string(core::trim_blanks(input_name)));
    }
    xout[static_cast<std::size_t>(num)] = shifted;
    yout[static_cast<std::size_t>(num)] = -std::log10(t);
    ++num;
  }
  core::fpcheck();
  if (num < 2) {
    throw core::RangeError(core::RangeError::What::output_points, num, 2.0,
                           std::string(core::trim_blanks(input_name)));
  }
  return num;
}

}  // namespace reduce
