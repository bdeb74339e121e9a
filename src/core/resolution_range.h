// The resolutions the tool takes, cm-1. A coarser one leaves no point of a
// spectrum within the line shape's reach (and its width overflows); a finer
// one leaves no width between the line shape's points. Both ends lie far
// beyond any instrument's, and well inside what double precision carries
// through the transforms.
#pragma once

#include <string>

namespace core {

inline constexpr double min_resolution = 1e-6;
inline constexpr double max_resolution = 1e6;

inline bool resolution_in_range(double r) { return r >= min_resolution && r <= max_resolution; }

// "1e-06 to 1e+06 cm-1", for messages.
inline std::string resolution_range_text() { return "1e-06 to 1e+06 cm-1"; }

// The absorbance a measured or reference point may hold in a fit: beyond
// it, sums of squares over a spectrum's points overflow.
inline constexpr double max_fitted_absorbance = 1e100;

}  // namespace core
