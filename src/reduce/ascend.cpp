/*
 * Turns a descending spectrum around in place, judging by its end points alone; a point count
 * below 1 or beyond either array leaves it untouched.
 */
#include "reduce/ascend.h"

#include <utility>

#include "core/fp_guard.h"

namespace reduce {

void ascend(core::Spectrum& s) {
  const std::int32_t n = s.npts;
  if (n < 1 || static_cast<std::size_t>(n) > s.x.size() || static_cast<std::size_t>(n) > s.y.size()) {
    return;
  }
  const std::size_t un = static_cast<std::size_t>(n);
  if (s.x[un - 1] > s.x[0]) return;
  s.spacing = -s.spacing;
  // Half the count, rounded down: 4 points give 2.1 and 5 give 2.6, both 2 swaps.
  const std::int32_t h = core::itrunc(n * 0.5 + 0.1);
  for (std::size_t i = 1; i <= static_cast<std::size_t>(h); ++i) {
    std::swap(s.x[i - 1], s.x[un - i]);
    std::swap(s.y[i - 1], s.y[un - i]);
  }
}

}  // namespace reduce
