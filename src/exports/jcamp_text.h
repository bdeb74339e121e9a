// The reduced spectrum as a JCAMP-DX 4.24 infrared spectrum.
#pragma once

#include <span>
#include <string>

#include "exports/result_info.h"

namespace exports {

// A complete JCAMP-DX 4.24 file (one block, ##TITLE= to ##END=) holding the
// first n = min(x.size(), y.size()) points as ##XYDATA=(X++(Y..Y)).
//
// Expects x equally spaced (ascending as written by the tool; descending
// works too, DELTAX is then negative) and n >= 2; smaller n still gives a
// well-formed file. Every line is printable ASCII ending in LF, of at most
// 80 characters but the title's, which is never cut (a long input name
// would take the settings off its end).
//
// Header: TITLE from the input name and settings, DATA TYPE INFRARED
// SPECTRUM, ORIGIN, OWNER (empty), XUNITS 1/CM, YUNITS ABSORBANCE (or the
// units of an absorption coefficient, as its input file states them),
// RESOLUTION, private labels ##$INPUT FILE, ##$APODIZATION, ##$SHIFT,
// ##$WINDOW LOW, ##$WINDOW HIGH, ##$INPUT COMMENT (the input's comment,
// continued on further lines when long; left out when blank), then
// FIRSTX, LASTX, DELTAX, XFACTOR (1), YFACTOR, FIRSTY, MAXY, MINY, NPOINTS.
// Text taken from the input is reduced to printable ASCII, and a doubled
// "$" or "#" in it is split by a blank so it cannot start a comment or a
// record.
//
// Data: each line starts with the abscissa of its first ordinate (XFACTOR
// is 1, so it is the wavenumber itself, written so it reads back exactly),
// then blank-separated integer ordinates Y with y = Y * YFACTOR. YFACTOR is
// a power of ten chosen so that the largest |Y| is at most about 1e9; each
// y is recovered within YFACTOR/2. A non-finite y is written "?".
std::string jcamp_text(std::span<const double> x, std::span<const double> y,
                       const ResultInfo& info);

}  // namespace exports
