// Small job folders for whole-run tests: SPC files with a synthetic band and
// a parameter file.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

using Bytes = std::string;

inline void put_le(Bytes& b, std::size_t at, std::uint64_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A new-format header with 32-bit integer ordinates scaled by 2^(exp-32).
inline Bytes new_header(std::int32_t npts, double first, double last, unsigned char flags = 0,
                        char exp = 32, unsigned char ytype = 2) {
  Bytes b(544, '\0');
  b[0] = static_cast<char>(flags);
  b[1] = 0x4B;
  b[3] = exp;
  put_le(b, 4, static_cast<std::uint32_t>(npts), 4);
  put_le(b, 8, std::bit_cast<std::uint64_t>(first), 8);
  put_le(b, 16, std::bit_cast<std::uint64_t>(last), 8);
  b[28] = 1;
  b[29] = static_cast<char>(ytype);
  return b;
}

struct Band {
  double first = 2000.0;
  double spacing = 0.0603;
  std::int32_t npts = 1659;
  double peak = 0.5;       // absorbance at the centre
  double width = 0.01;     // in points^-1
  unsigned char ytype = 2;  // absorbance
  char exp = 2;             // ordinates scaled by 2^(exp-32): |absorbance| below 2^(exp-1)
};

// A Lorentzian absorbance band as an SPC file.
inline Bytes band_file(const Band& band = {}) {
  Bytes b = new_header(band.npts, band.first, band.first + band.spacing * (band.npts - 1), 0,
                       band.exp, band.ytype);
  const double scale = std::ldexp(1.0, 32 - band.exp);
  for (std::int32_t i = 0; i < band.npts; ++i) {
    const double d = (i - band.npts / 2) * band.width;
    const auto v = static_cast<std::int32_t>(std::clamp(band.peak / (1.0 + d * d) * scale,
                                                        -2147483648.0, 2147483647.0));
    Bytes four(4, '\0');
    put_le(four, 0, static_cast<std::uint32_t>(v), 4);
    b += four;
  }
  return b;
}

// A parameter file: the names, output folder "out", resolution 1 cm-1,
// Norton-Beer weak, window 2010 to 2090 cm-1.
inline std::string parameters(const std::vector<std::string>& names, double res = 1.0) {
  std::string p = std::to_string(names.size()) + "\n";
  for (const std::string& n : names) p += n + "\n";
  p += "out\n0\n" + std::to_string(res) + "\n0.0\n4\n2010.0\n2090.0\n0\n";
  return p;
}

}  // namespace e2e
