// Transform sizing: the band, lengths and spacings of the forward and the
// backward transform of one spectrum.
#pragma once

#include <cstdint>

#include "transform/plan.h"

namespace transform {

// v rounded away from zero to a whole number (ceiling above 0, floor below);
// whole numbers, and zero of either sign, come back unchanged.
std::int32_t iup(double v);

// Fills the band edges f1u/f2u, the spacings dfinu/dfoutu and the lengths
// ns = 2^lns, ne = 2^lne from the window wlow..whigh, the input spacing
// dfin, the requested output spacing dfout and the interferogram sampling
// interval wr. A negative ress on entry asks for the resolution to be
// adjusted to a power-of-two path difference; on return ress is the
// resolution the length check used. Each doubling of ne for a too short
// backward transform prints the mismatch message. Inputs outside the
// working range end the run with the floating-point report of the first
// failing operation.
void sizefft(double wlow, double whigh, double dfin, double dfout, double& ress, double wr,
             double& f1u, double& f2u, double& dfinu, double& dfoutu, std::int32_t& ns,
             std::int32_t& lns, std::int32_t& ne, std::int32_t& lne);

// The same on the fields of a plan.
void sizefft(TransformPlan& plan);

}  // namespace transform
