// Laying the input transmittance onto the forward-transform grid, pinned to
// the input points.
#pragma once

#include <complex>
#include <span>

#include "core/plan.h"
#include "core/spectrum.h"

namespace reduce {

// Fills `work` (real parts; imaginary parts 0), from the first grid index
// (labels.h) to the band's upper edge and for at least the forward_points the
// transform reads, with the transmittance of the ascending input `in`
// (spacing in.spacing); returns the grid offset. A grid point inside the
// input that lies more than 0.1 grid steps from its paired input point
// throws core::RangeError (its GridPoint).
double lay_grid(const core::Spectrum& in, const core::TransformPlan& plan,
                std::span<std::complex<double>> work);

}  // namespace reduce
