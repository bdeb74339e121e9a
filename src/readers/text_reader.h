// Two-column text spectra (.csv, .tsv, .txt): on each line an abscissa in
// cm-1 and an ordinate, separated by a comma, a semicolon, a tab or blanks;
// lines starting with '#' and blank lines are skipped. The first other line
// may be a header naming the columns; a header that names the ordinate
// "T" or "transmittance" (a fraction) or "%T" (a percentage) makes the file
// a transmittance spectrum, "A" or "absorbance" (or any other name) leaves
// it absorbance, and a header naming the ordinate first swaps the columns.
// Abscissae may come in any order, evenly spaced or not. Transmittances are
// kept as they are, zeros and negative noise included; a fraction above 2
// is read as percent, with a warning (ordinate_units.h).
#pragma once

#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

// The spectrum of the text `text` of file `file` (the name used in
// refusals). A line that is not two numbers, a non-finite value, a NUL
// byte and fewer than two points throw core::FormatError with the line and the reason.
FileSpectrum read_text(std::string_view text, std::string_view file);

}  // namespace readers
