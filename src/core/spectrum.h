// One spectrum with its header values, its points held in caller-owned
// storage: what the reader returns and the writer takes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace core {

// The SPC x-type and y-type codes the writer records for a result.
inline constexpr std::int32_t xtype_wavenumber = 1;  // cm-1
inline constexpr std::int32_t ytype_absorbance = 2;

struct Spectrum {
  std::span<double> x;  // storage; points 0 .. npts-1 are the spectrum
  std::span<double> y;
  std::int32_t npts = 0;
  double spacing = 0.0;  // signed spacing from the header, cm-1
  std::array<char, 130> comment{};  // header comment bytes, unchanged
  double spare1 = 0.0;  // first two spare header values
  double spare2 = 0.0;
  std::int32_t xtype = 0;  // header type bytes as signed codes
  std::int32_t ytype = 0;
  // y holds a transmittance fraction, reduced as it is, instead of
  // absorbance (which the reduction turns into transmittance first).
  bool holds_transmittance = false;

  std::span<const double> xs() const { return x.first(static_cast<std::size_t>(npts)); }
  std::span<const double> ys() const { return y.first(static_cast<std::size_t>(npts)); }
};

}  // namespace core
