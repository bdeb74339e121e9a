// What the readers accept as abscissa and ordinate units, and the values an
// ordinate of each kind may take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

// True for wavenumbers: "1/CM", "CM-1", "CM^-1" or "CM**-1", in any case and
// with any blanks.
bool is_wavenumber_unit(std::string_view units);

// The ordinate named by JCAMP-DX units: absorbance; transmittance (percent
// when the units say "%" or "PERCENT"); a base-10 absorption coefficient
// (units that say "BASE 10"). Nothing for anything else; `why` then tells
// what was found, e.g. "a natural-log coefficient".
std::optional<Ordinate> ordinate_of_units(std::string_view units, std::string& why);

// Whether a text file's column header names wavenumbers: "wavenumber", or
// units of cm-1 as is_wavenumber_unit() takes them, anywhere in it.
bool names_wavenumbers(std::string_view name);

// The ordinate named by a text file's column header: "A"/"absorbance",
// "T"/"transmittance" (fraction), "%T" or a transmittance header with "%"
// or "percent", an absorption coefficient (a name that says "coefficient"
// or "base 10"). Nothing for any other name.
std::optional<Ordinate> ordinate_of_header(std::string_view name);

// The rule for transmittance fractions that are percentages: a spectrum
// whose units say a fraction but whose values reach above 2 is read as
// percent, and a warning in `spectrum` says so. Transmittances of zero or
// below (saturated points, noise) are kept as they are.
void settle_transmittance_scale(FileSpectrum& spectrum);

}  // namespace readers
