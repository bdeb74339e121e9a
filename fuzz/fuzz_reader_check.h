// What every spectrum-file reader must do with arbitrary text: read a
// spectrum or refuse the file with a reason; a spectrum read has matching,
// finite points, a transmittance fraction no larger than 2, warnings that
// say something, passes or fails the placement rule with a reason, and
// reads the same again.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "core/errors.h"
#include "fuzz_support.h"
#include "readers/file_spectrum.h"
#include "readers/placement.h"

namespace fuzz {

template <typename Read>
void check_reader(std::string_view text, std::string_view name, Read read) {
  try {
    const readers::FileSpectrum s = read(text, name);
    require(s.x.size() == s.y.size() && s.x.size() >= 2, "points missing or unmatched");
    for (std::size_t i = 0; i < s.x.size(); ++i) {
      require(std::isfinite(s.x[i]) && std::isfinite(s.y[i]), "a point is not finite");
      require(s.ordinate != readers::Ordinate::transmittance || s.y[i] <= 2.0,
              "a transmittance fraction above 2");
    }
    for (const auto& w : s.warnings) require(!w.empty(), "an empty warning");
    try {
      const double spacing = readers::check_placement(s, name);
      require(std::isfinite(spacing) && spacing != 0.0, "a placed spectrum without a spacing");
    } catch (const core::FormatError& e) {
      require(!e.reason().empty() && e.file() == name, "a placement refusal without its reason");
    }
    const readers::FileSpectrum again = read(text, name);
    require(again.x == s.x && again.y == s.y && again.warnings == s.warnings, "two reads differ");
  } catch (const core::FormatError& e) {
    require(!e.reason().empty() && e.file() == name && e.line() >= 0,
            "a refusal without its reason");
  }
}

}  // namespace fuzz
