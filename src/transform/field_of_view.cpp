#include "transform/field_of_view.h"

#include <cmath>
#include <cstddef>

#include "transform/line_shape_model.h"

namespace transform {

void spread_by_field_of_view(double field_of_view, double first, double step,
                             std::span<std::complex<double>> grid) {
  const std::size_t n = grid.size();
  if (!(field_of_view > 0.0) || !(step > 0.0) || n < 2) return;
  const double spread = field_of_view_spread(field_of_view);  // 1 - cos(a)
  const double widening = spread / (1.0 - spread);            // 1 / cos(a) - 1
  const double norm = -std::log1p(-spread) / step;            // ln(1 / cos a), in steps

  // The integrand g = T / nu replaces T in the real parts (points at or
  // below 0 cm-1 keep T and count as g = 0); the imaginary part of grid[i]
  // becomes the integral of g's interpolant from point 0 to point i, in steps.
  auto wavenumber = [&](std::size_t i) { return first + static_cast<double>(i) * step; };
  auto g = [&](std::size_t i) { return wavenumber(i) > 0.0 ? grid[i].real() : 0.0; };
  for (std::size_t i = 0; i < n; ++i) {
    const double nu = wavenumber(i);
    if (nu > 0.0) grid[i].real(grid[i].real() / nu);
  }
  double sum = 0.0;
  grid[0].imag(0.0);
  for (std::size_t i = 1; i < n; ++i) {
    sum += 0.5 * (g(i - 1) + g(i));
    grid[i].imag(sum);
  }

  // Point i's box runs from i to i + width (in steps); its upper end only
  // rises with i, so the cell it ends in is found by walking forward. Each
  // point is overwritten after its own box is summed, and later boxes read
  // only points above it.
  const std::size_t last = n - 1;
  std::size_t cell = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double nu = wavenumber(i);
    if (nu > 0.0) {
      const double width = nu * widening / step;
      const double top = static_cast<double>(i) + width;
      if (cell < i) cell = i;
      while (cell < last && static_cast<double>(cell + 1) <= top) ++cell;
      // Whole cells from the sums, then the part of the cell `top` ends in;
      // beyond the last point T stays the last point's, g falls as 1/nu.
      const double whole = grid[cell].imag() - grid[i].imag();
      const double into = top - static_cast<double>(cell);
      double part = 0.0;
      if (cell < last) {
        const double low = g(cell);
        part = into * low + 0.5 * into * into * (g(cell + 1) - low);
      } else {
        const double t_last = g(last) * wavenumber(last);
        part = t_last * std::log1p(into * step / wavenumber(last)) / step;
      }
      grid[i].real((whole + part) / norm);
    }
    grid[i].imag(0.0);
  }
}

}  // namespace transform
