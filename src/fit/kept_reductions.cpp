/*
 * Names a reduction by hashing its inputs, byte by byte, into one running FNV-1a state. The fields
 * go in one fixed order and width, and changing either would give other keys for the same inputs.
 */
#include "fit/kept_reductions.h"

#include <cstring>

namespace fit {

namespace {

// Bump when a reduction of the same inputs would give other values.
constexpr std::uint64_t arithmetic_version = 1;

struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  // The bit pattern is hashed, not the numeric value, so 0.0 and -0.0 give different keys.
  void number(double v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    bytes(b, sizeof b);
  }
};

}  // namespace

std::uint64_t reduction_key(double resolution, const transform::LineShapeModel& model,
                            std::span<const double> at) {
  Fnv f;
  f.bytes(&arithmetic_version, sizeof arithmetic_version);
  f.number(resolution);
  const std::int64_t apodization = model.apodization;
  f.bytes(&apodization, sizeof apodization);
  f.number(model.field_of_view);
  f.number(model.phase);
  f.number(model.modulation_loss);
  const std::uint64_t count = at.size();
  f.bytes(&count, sizeof count);
  for (double v : at) f.number(v);
  return f.h;
}

}  // namespace fit
