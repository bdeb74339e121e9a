#pragma once

#include <cstdint>

namespace core {

// Points one spectrum may hold, and the longest half-transform accepted:
// the reader, the grid and both transforms are sized by this one number.
inline constexpr std::int32_t max_points = 133000;

}  // namespace core
