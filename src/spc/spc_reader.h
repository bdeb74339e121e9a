// Reading one SPC spectrum (old format, or new format least significant byte
// first) into caller-owned storage.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/spectrum.h"
#include "spc/byte_source.h"

namespace spc {

// Bytes of scratch storage the reader needs (the header, then blocks of
// ordinates).
inline constexpr std::size_t read_block_size = 65536;

// The wavenumber limits of the points kept; the driver reads everything.
struct ReadLimits {
  double lower = -99.0;
  double upper = 1.0e10;
  // NaN and infinite stored floats are kept as they are, for a caller that
  // names where they are; else they are the core::MathError they stand for.
  bool keep_non_finite = false;
};

// Reads the spectrum from `source`, named `name` in reports. Stores the
// points whose abscissa lies between the limits, in file order, into
// spectrum.x and spectrum.y (at most `capacity` of them, and never more than
// the spans hold) and fills the other fields from the header: the signed
// spacing, the first two spare values, the 130 comment bytes unchanged and
// the x- and y-type bytes as signed codes. `block` is scratch storage of
// read_block_size bytes. Reading stops as soon as no further point can be
// stored. A refused format throws core::FormatError, a window wider than `capacity` core::CapacityError,
// fewer than two points core::RangeError, a failed read core::FileError and
// a damaged header's values core::MathError.
void read_spc(ByteSource& source, std::string_view name, ReadLimits limits,
                   std::int32_t capacity, std::span<unsigned char, read_block_size> block,
                   core::Spectrum& spectrum);

// Refuses (core::FormatError) a spectrum whose y-type code declares an
// interferogram, transmittance or reflectance: reducing it as absorbance
// gives nonsense. The tool and the library apply it to every file read.
void require_absorbance(const core::Spectrum& spectrum, std::string_view name);

// The same from the file `name` (a resolved name: not blank, without
// surrounding blanks) in `directory` (empty: the current one); an open
// failure throws its F report.
void read_spc(std::string_view directory, std::string_view name, ReadLimits limits, std::int32_t capacity,
            std::span<unsigned char, read_block_size> block, core::Spectrum& spectrum);

}  // namespace spc
