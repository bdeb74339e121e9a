// The resolution reduction pipeline: transmittance on the forward grid to
// transmittance on the output grid, through the apodized, shifted and
// resized interferogram.
#pragma once

#include <cstdint>
#include <span>

#include "transform/plan.h"
#include "transform/windows.h"

namespace transform {

// Complex values of the pipeline's static work array.
constexpr std::int32_t cwork_capacity = 133000;

// Reads yu[0 .. ns/2 - 1] (yu[0] lies at f1u) and writes
// xout[i] = f1u + i * dfoutu and yout[i], the transmittance there, for
// i = 0 .. ne/2 - 1. L is the apodization length (1/res, cm), wshift the
// wavenumber shift (cm-1). A plan whose lengths are not 2^(lns-1) and
// 2^(lne-1), exceed cwork_capacity or the spans, writes nothing.
void convolve(double L, double wshift, Window window, std::span<const double> yu,
              const TransformPlan& plan, std::span<double> xout, std::span<double> yout);

}  // namespace transform
