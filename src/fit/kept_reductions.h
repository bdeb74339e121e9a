// Reductions of library references kept between searches: a reference's
// reduction at a set of wavenumbers is named by a key of everything it
// depends on besides the reference (the resolution, the line shape and the
// wavenumbers), so a caller that knows the reference has not changed can
// hand it back instead of reducing again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transform/line_shape_model.h"

namespace fit {

// Where identify() looks for reductions before making them, and leaves
// those it made. Called from several threads at once.
class KeptReductions {
 public:
  virtual ~KeptReductions() = default;
  // The kept reduction of library reference `reference` under `key` into
  // `values` (resized); false when none is kept.
  virtual bool find(std::size_t reference, std::uint64_t key, std::vector<double>& values) = 0;
  virtual void keep(std::size_t reference, std::uint64_t key, std::span<const double> values) = 0;
};

// The key of a reduction at `resolution` (cm-1) with `model` at the
// wavenumbers `at`: a 64-bit FNV-1a hash of their bytes, with a version
// that changes whenever the reduction's arithmetic does.
std::uint64_t reduction_key(double resolution, const transform::LineShapeModel& model,
                            std::span<const double> at);

}  // namespace fit
