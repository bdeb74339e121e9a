/*
 * Decides whether a spectrum's wavenumbers can stand on an even grid, and returns the signed
 * spacing, negative for descending points. The checks build on each other: the count comes before
 * any element is read, and finite, distinct ends come before the spacing is computed and used as a
 * tolerance.
 */
#include "readers/placement.h"

#include <cmath>
#include <string>

#include "core/errors.h"
#include "readers/number_text.h"

namespace readers {

double check_placement(const FileSpectrum& spectrum, std::string_view file) {
  const std::vector<double>& x = spectrum.x;
  const std::size_t n = x.size();
  const auto refuse = [&](const std::string& reason) { throw core::FormatError(std::string(file), reason); };
  if (n < 2) refuse(n == 0 ? "no points" : "only 1 point; a spectrum needs at least 2");
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) refuse("wavenumber " + std::to_string(i + 1) + " is not a finite number");
    if (!(std::fabs(x[i]) <= largest_wavenumber)) {
      refuse("wavenumber " + number_text(x[i]) + " cm-1 (point " + std::to_string(i + 1) +
             ") is too large to place: wavenumbers lie within 1e7 cm-1");
    }
  }
  if (x[0] == x[n - 1]) {
    refuse("the first and last wavenumbers are both " + number_text(x[0]) +
           " cm-1: the points have no spacing");
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (x[i] == x[i - 1]) {
      refuse("wavenumber " + number_text(x[i]) + " cm-1 is repeated (points " + std::to_string(i) +
             " and " + std::to_string(i + 1) + ")");
    }
  }
  const double spacing = (x[n - 1] - x[0]) / static_cast<double>(n - 1);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // For 1000, x, 1004 the spacing is 2 and the tolerance 0.2, so 1002.1 passes and 1002.3 is
    // refused. Neighbours that pass are at least 0.8 of a spacing apart in the same direction, so
    // this test also ensures the points ascend or descend.
    if (!(std::fabs(x[i] - (x[0] + static_cast<double>(i) * spacing)) <= 0.1 * std::fabs(spacing))) {
      refuse("the wavenumbers are not evenly spaced (point " + std::to_string(i + 1) +
             "); the reduction takes evenly spaced points in ascending or descending order");
    }
  }
  return spacing;
}

}  // namespace readers
