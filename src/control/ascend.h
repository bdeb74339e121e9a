#pragma once

#include <cstdint>
#include <span>

namespace control {

// Brings a spectrum into ascending order: unless x(n) > x(1), the spacing is
// negated and the points are reversed in place (an odd middle point stays).
void ascend(std::span<double> x, std::span<double> y, double& d, std::int32_t n);

}  // namespace control
