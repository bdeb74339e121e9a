/*
 * Turns a caller's wavenumber and value arrays into owned copies in ascending order with a
 * positive spacing. References first pass through floored_absorbance, which replaces unusable
 * absorbances and records a warning, and then through ascending, which refuses values that are
 * still not finite.
 */
#include "checked_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/files/spectrum_file.h"
#include "guarded_call.h"
#include "reduce/settings.h"

namespace capi {

bool all_finite(const double* v, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// Needs non-null arrays and n of at least 2, which ascending makes sure of before calling. A
// spacing of 0 asks for one derived from the ends: 11 points from 4000 down to 3990 give -10 / 10
// = -1.
double checked_spacing(const double* x, const double* y, std::int32_t n, double spacing,
                       DerivedSpacing derived) {
  require(all_finite(x, n) && all_finite(y, n), "x and y must be finite");
  const double span = x[n - 1] - x[0];
  require(span != 0.0, "the first and last wavenumbers must differ");
  if (spacing == 0.0) {
    spacing = span / static_cast<double>(n - 1);
    if (derived == DerivedSpacing::checked_at_every_point) {
      // The two ends fit by construction, so only inner points are compared, each with its own
      // place on the grid so that errors do not add up. With a spacing of -1 a point may be off by
      // 0.1.
      for (std::int32_t i = 1; i + 1 < n; ++i) {
        require(std::fabs(x[i] - (x[0] + static_cast<double>(i) * spacing)) <= 0.1 * std::fabs(spacing),
                "wavenumbers must be evenly spaced, in ascending or descending order");
      }
    }
  }
  // The finite test also catches a span that overflowed, although both ends were finite.
  require(std::isfinite(spacing) && (spacing > 0.0) == (span > 0.0),
          "spacing must be finite and have the sign of x[n-1] - x[0]");
  return spacing;
}

// NaN and positive infinity become the absorbance of the default minimum transmittance; a minimum
// of 0.001, say, would give 3. Negative infinity is left in place for the later finite check to
// refuse.
std::vector<double> floored_absorbance(const double* x, const double* y, std::int32_t n,
                                       const std::string& what, std::vector<std::string>& warnings) {
  if (x == nullptr || y == nullptr || n < 1) return {};
  std::vector<double> out(y, y + n);
  const double floor = -std::log10(reduce::default_min_transmittance);
  reduce::Floored floored;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!std::isnan(out[i]) && out[i] != std::numeric_limits<double>::infinity()) continue;
    out[i] = floor;
    if (floored.count == 0) floored.low = floored.high = x[i];
    floored.low = std::min(floored.low, x[i]);
    floored.high = std::max(floored.high, x[i]);
    ++floored.count;
  }
  if (floored.count > 0) {
    warnings.push_back(what + ": " +
                       app::floor_warning(floored, reduce::default_min_transmittance, app::FlooredPoints::input));
  }
  return out;
}

Ascending ascending(const double* x, const double* y, std::int32_t n, double spacing) {
  require(x != nullptr && y != nullptr, "x and y must not be null");
  require(n >= 2, "n must be at least 2");
  spacing = checked_spacing(x, y, n, spacing, DerivedSpacing::taken);
  Ascending a;
  a.x.assign(x, x + n);
  a.y.assign(y, y + n);
  // The ends alone decide the direction. Both arrays are reversed so that each value stays with
  // its wavenumber, and the spacing then loses its sign to match.
  if (x[n - 1] < x[0]) {
    std::reverse(a.x.begin(), a.x.end());
    std::reverse(a.y.begin(), a.y.end());
  }
  a.spacing = std::fabs(spacing);
  return a;
}

std::vector<Ascending> checked_references(const ftsd_reference* references, std::int32_t count,
                                          std::vector<std::string>& warnings) {
  require(references != nullptr && count >= 1, "at least one reference is needed");
  std::vector<Ascending> refs;
  for (std::int32_t j = 0; j < count; ++j) {
    const ftsd_reference& r = references[j];
    const std::vector<double> ry =
        floored_absorbance(r.x, r.y, r.n, "reference " + std::to_string(j + 1), warnings);
    // An empty result stands for input that could not be read, and passing null makes ascending
    // refuse it.
    refs.push_back(ascending(r.x, ry.empty() ? nullptr : ry.data(), r.n, r.spacing));
  }
  return refs;
}

}  // namespace capi
