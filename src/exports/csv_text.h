// The reduced spectrum as comma-separated text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace exports {

// The header line "wavenumber_cm-1,absorbance" (the second column named
// `y_title`, quoted when it holds a comma or a quote), then one "x,y" line
// per point for the first min(x.size(), y.size()) points, in the order given.
// Each value is the shortest decimal text that reads back to the same
// double; a non-finite value is written "nan", "inf" or "-inf". Lines end
// in LF, the last one included.
std::string csv_text(std::span<const double> x, std::span<const double> y,
                     std::string_view y_title = "absorbance");

}  // namespace exports
