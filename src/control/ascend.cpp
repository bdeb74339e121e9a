#include "control/ascend.h"

#include <utility>

#include "textio/fpguard.h"

namespace control {

void ascend(std::span<double> x, std::span<double> y, double& d, std::int32_t n) {
  if (n < 1 || static_cast<std::size_t>(n) > x.size() || static_cast<std::size_t>(n) > y.size()) {
    return;
  }
  std::size_t un = static_cast<std::size_t>(n);
  if (x[un - 1] > x[0]) return;
  d = -d;
  std::int32_t h = textio::itrunc(n * 0.5 + 0.1);
  for (std::size_t i = 1; i <= static_cast<std::size_t>(h); ++i) {
    std::swap(x[i - 1], x[un - i]);
    std::swap(y[i - 1], y[un - i]);
  }
}

}  // namespace control
