// The one rule for the points a reduction can take: it lays them on an
// evenly spaced grid, so they must be
//   - at least 2, with finite wavenumbers no further than 1e7 cm-1 from 0
//     (a wavelength of 1 nm; beyond that no grid can be sized for them);
//   - ascending or descending, no wavenumber twice, the first and last
//     apart;
//   - each within a tenth of the spacing (last - first) / (n - 1) from its
//     place on that spacing.
#pragma once

#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

// The largest wavenumber, cm-1, a spectrum may hold.
inline constexpr double largest_wavenumber = 1e7;

// Checks `spectrum` (read from `file`) against the rule above and returns
// its spacing; a spectrum that breaks it throws core::FormatError naming the
// file, the point and the reason.
double check_placement(const FileSpectrum& spectrum, std::string_view file);

}  // namespace readers
