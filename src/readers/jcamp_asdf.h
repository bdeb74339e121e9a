// One data line of a JCAMP-DX ##XYDATA=(X++(Y..Y)) table: an abscissa in
// free format (AFFN), then ordinates in any mix of the ASCII squeezed
// difference forms:
//   AFFN/PAC  1 2 -3, 1+2-3   a value; a sign or a blank ends the one before
//   SQZ       @ A-I / a-i     a value whose sign and first digit are the letter
//                             (@ 0, A 1 .. I 9, a -1 .. i -9), then digits
//   DIF       % J-R / j-r     a difference from the value before
//                             (% 0, J 1 .. R 9, j -1 .. r -9), then digits
//   DUP       S-Z, s          the value or difference before occurs this many
//                             times in all (S 1 .. Z 8, s 9), then digits
// e.g. the values 1 2 3 3 2 1 0 -1 -2 -3 as SQZ "ABCCBA@abc", as DIF
// "AJJ%jjjjjj" and as DIFDUP "AJT%jX". Ordinates are integers before the
// file's YFACTOR in compressed forms; a decimal point is read where given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace readers::jcamp {

struct DataLine {
  double x = 0.0;           // the abscissa as written, before XFACTOR
  double x_half_unit = 0.0;  // half a unit of its last written digit
  std::vector<double> y;    // the ordinates as written, before YFACTOR
  bool ends_in_difference = false;  // last ordinate from a DIF (or its DUP)
};

// The reason a line gives when it holds more ordinates than allowed.
inline constexpr std::string_view too_many_values =
    "more ordinates than ##NPOINTS= or the table's length allows";

// Decodes `line` (without its line end, $$ comment removed) into `out`,
// holding at most `max_values` ordinates (a repeat count beyond them is
// refused before its values are made). Returns why the line cannot be
// read, or nothing when it was.
std::optional<std::string> decode_data_line(std::string_view line, std::size_t max_values,
                                             DataLine& out);

// Reads an AFFN number at the start of `text` (a sign, digits, a point,
// "E" with a sign and digits); `used` tells how many characters it took, 0
// when there is none. `half_unit` is half a unit of its last digit.
std::optional<double> read_affn(std::string_view text, std::size_t& used, double* half_unit);

}  // namespace readers::jcamp
