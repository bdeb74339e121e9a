// Laying the input transmittance onto the forward-transform grid, pinned to
// the input points.
#pragma once

#include <string_view>

#include "control/spectrum_storage.h"

namespace control {

// Fills xu/yu for grid points k1 .. k2-1 (and at least the ns/2 points the
// transform reads) and sets the grid offset. A grid point inside the input
// that lies more than 0.1 grid steps from its paired input point ends the
// run with the mismatch block.
void lay_grid(SpectrumStorage& s);

}  // namespace control
