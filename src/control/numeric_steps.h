// The numeric steps for one spectrum between reading and writing:
// absorbance to transmittance, transform sizing, the grid, the resolution
// reduction, and the selection of the output points as absorbance.
#pragma once

#include <string_view>

#include "control/run_parameters.h"
#include "control/spectrum_storage.h"

namespace control {

// Converts yin to transmittance in place (scaled absorbance as a power of 10).
void to_transmittance(const RunParameters& p, SpectrumStorage& s);

// Derives the interferogram sampling interval from the input spacing, sizes
// the transforms, prints the sizing block and checks the array capacity.
void plan_transforms(const RunParameters& p, SpectrumStorage& s, double laserwl);

// Keeps the output points inside the requested window and the input range,
// shifted back by the grid offset, as absorbance; sets s.num.
void select_points(const RunParameters& p, SpectrumStorage& s, std::string_view input_name);

// All steps in order; leaves num points in xout/yout.
void reduce_spectrum(const RunParameters& p, SpectrumStorage& s, double laserwl,
                     std::string_view input_name);

}  // namespace control
