#pragma once

#include "core/spectrum.h"

namespace reduce {

// Brings a spectrum into ascending order: unless x(n) > x(1), the spacing is
// negated and the points are reversed in place (an odd middle point stays).
void ascend(core::Spectrum& spectrum);

}  // namespace reduce
