// Writing one spectrum as an old-format SPC file with 32-bit ordinates.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace spc {

// Writes n points to the file `name` (a 110-character field; surrounding
// blanks are not part of the name) opened on `unit`, replacing any file of
// that name. The header records the local date and time, `res` as "(F7.3)"
// text, the comment (at most 130 bytes, NUL filled), the low bytes of the
// type codes, `spare` as the first spare value, and the first and last
// abscissa; the ordinates are scaled by a power of two chosen from the
// largest magnitude. A point count beyond the spans is cut to what they
// hold; a negative one counts as no points. Failures end the run.
void WRITSC(std::string_view name, std::int32_t unit, std::string_view comment,
            std::int32_t xtype, std::int32_t ytype, double res, std::int32_t n, double spare,
            std::span<const double> x, std::span<const double> y);

}  // namespace spc
