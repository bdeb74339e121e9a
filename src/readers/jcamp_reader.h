// JCAMP-DX infrared spectra (versions 4.24 and 5.x), as text:
//   ##TITLE= ...              first record of every block
//   ##JCAMP-DX= 4.24          version (4.x or 5.x)
//   ##DATA TYPE= INFRARED SPECTRUM   (LINK: a compound file, whose first
//                             block holding an infrared spectrum is read,
//                             or the one asked for by its number)
//   ##XUNITS= 1/CM            or CM-1
//   ##YUNITS= ABSORBANCE      TRANSMITTANCE (a fraction, or a percentage
//                             when the units say so) or a base-10 absorption
//                             coefficient, e.g. (MICROMOL/MOL)-1M-1 (BASE 10)
//   ##XFACTOR= ##YFACTOR=     multipliers of the written values (default 1)
//   ##FIRSTX= ##LASTX= ##NPOINTS= [##DELTAX=]   (real units)
//   ##XYDATA= (X++(Y..Y))     lines "X Y Y Y ...": X/XFACTOR of the first
//                             ordinate, ordinates in AFFN or the compressed
//                             forms (see jcamp_asdf.h); a line ending in a
//                             difference is followed by one starting with the
//                             same ordinate again (the y-check), read once
//   ##XYPOINTS= (XY..XY)      lines of "x, y" pairs in free format
//   ##END=
// What the reader tolerates, each with one warning in the spectrum read:
// - the axis is FIRSTX + i * (LASTX - FIRSTX) / (NPOINTS - 1); a line's
//   abscissa is a check only, and lines whose abscissa lies further than 1 %
//   of the spacing (widened by half a unit of its last written digit) from
//   their first point's are named (the first such line and the largest
//   disagreement, in points);
// - a ##DELTAX= more than 1 % away from that spacing;
// - a count of ordinates other than ##NPOINTS=: those read are kept, on
//   the same spacing;
// - TRANSMITTANCE values above 2: read as percent (ordinate_units.h);
// - several infrared spectra in one file: which one was read.
// Transmittances of zero or below are kept as they are. Refused, naming the
// line: no data, abscissa units that are not wavenumbers, a block that is
// not an infrared spectrum, a failed y-check, a malformed token, a value
// that is not finite.
#pragma once

#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

// The spectrum of the JCAMP-DX text `text` of file `file` (the name used in
// refusals): with `block` 0 the first infrared spectrum (of a compound
// file) or the file's first block, else the `block`-th infrared spectrum
// block counted from 1 (beyond the last: refused). Refusals throw
// core::FormatError naming the file, the line and what was found.
FileSpectrum read_jcamp(std::string_view text, std::string_view file, int block = 0);

}  // namespace readers
