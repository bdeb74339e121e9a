#pragma once

#include <cstdint>

// A build may make the engine smaller (the fuzz targets do, so that a job's
// storage is cheap to make); the tool and its library are built without it.
#ifndef FTSD_ENGINE_MAX_POINTS
#define FTSD_ENGINE_MAX_POINTS 133000
#endif

namespace core {

// Points one spectrum may hold, and the longest half-transform accepted:
// the reader, the grid and both transforms are sized by this one number.
inline constexpr std::int32_t max_points = FTSD_ENGINE_MAX_POINTS;

}  // namespace core
