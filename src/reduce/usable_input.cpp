#include "reduce/usable_input.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/formatted.h"

namespace reduce {

namespace {

std::string number(double v) { return core::formatted("%.6g", v); }

}  // namespace

void require_enough_points(const core::Spectrum& s) {
  if (s.npts < min_input_points)
    throw core::RangeError(core::RangeError::What::input_points, s.npts, min_input_points);
}

void require_usable_scale(const Settings& p, const core::Spectrum& s) {
  if (!p.scale_absorbance) return;
  const double scale = p.scale_factor2 * p.scale_factor1;
  // The most negative absorbance whose transmittance is still a double.
  const double lowest = -std::log10(std::numeric_limits<double>::max());
  const auto n = static_cast<std::size_t>(s.npts);
  for (std::size_t i = 0; i < n && i < s.y.size() && i < s.x.size(); ++i) {
    const double y = s.y[i];
    if (s.holds_transmittance && !(y > 0.0)) continue;  // kept as they are
    const double absorbance = s.holds_transmittance ? -std::log10(y) : y;
    const double scaled = absorbance * scale;
    if (scaled >= lowest) continue;
    throw core::ArgumentError(
        "the absorbance scale " + number(scale) + " cannot be applied: the absorbance " +
        number(absorbance) + " at " + number(s.x[i]) + " cm-1 becomes " + number(scaled) +
        ", a transmittance of 10^" + number(-scaled) +
        ", beyond the largest number (about 10^308)");
  }
}

}  // namespace reduce
