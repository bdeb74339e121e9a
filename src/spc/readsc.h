// Reading one SPC spectrum (old format, or new format least significant byte
// first) into caller-owned arrays.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace spc {

// Reads the file `name` (a 50-character field; surrounding blanks are not part
// of the name) on unit 10. Stores the points whose abscissa lies between the
// two limits, in file order, into x and y (at most `capacity` of them, and
// never more than the spans hold), with their count in `npts` and the
// header's signed spacing in `spacing`. `lower` receives the smaller limit;
// `upper` is not written. Also returns the first two spare header values, the
// 130 comment bytes unchanged and the x- and y-type bytes as signed codes.
// Refused files, a capacity too small and damaged headers end the run.
void READSC(std::string_view name, double& lower, double& upper, std::int32_t capacity,
            std::span<double> x, std::span<double> y, double& spacing, std::int32_t& npts,
            double& spare1, double& spare2, std::span<char, 130> comment, std::int32_t& xtype,
            std::int32_t& ytype);

}  // namespace spc
