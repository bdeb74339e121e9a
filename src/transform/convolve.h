// The resolution reduction pipeline: transmittance on the forward grid to
// transmittance on the output grid, through the apodized, shifted and
// resized interferogram.
#pragma once

#include <complex>
#include <cstdint>
#include <span>

#include "core/plan.h"
#include "transform/line_shape_model.h"
#include "transform/fft.h"

namespace transform {

using core::TransformPlan;

// Reads yu[0 .. forward_points - 1] (yu[0] lies at band_low) and writes
// xout[i] = band_low + i * backward_spacing and yout[i], the transmittance
// there, for i = 0 .. backward_points - 1. path_limit is the maximum path
// difference (1/resolution, cm), shift the wavenumber shift (cm-1); `model`
// gives the apodization, the phase error and the modulation loss (its field
// of view is applied to the grid beforehand, see field_of_view.h). `work`
// holds the interferogram (at least max(forward_points, backward_points)
// values) and `twiddles` the transform's factor lists. A plan whose point
// counts are not 2^forward_log2 and 2^backward_log2, or exceed the spans, and
// an unknown apodization code throw core::ArgumentError before anything is
// written.
void convolve(double path_limit, double shift, const LineShapeModel& model,
              std::span<const double> yu, const TransformPlan& plan,
              std::span<std::complex<double>> work, FftTwiddles& twiddles, std::span<double> xout,
              std::span<double> yout);

// The same with the forward grid already in `work`: yu[i] as the real part
// of work[i] and 0 as its imaginary part, i = 0 .. forward_points - 1.
void convolve_in_place(double path_limit, double shift, const LineShapeModel& model,
                       const TransformPlan& plan, std::span<std::complex<double>> work,
                       FftTwiddles& twiddles, std::span<double> xout, std::span<double> yout);

// The same with the forward transform of the grid already in `work` (the
// unscaled transform of its forward_points), so that one forward transform serves
// several resolutions, apodizations and shifts of the same plan.
void convolve_transformed(double path_limit, double shift, const LineShapeModel& model,
                          const TransformPlan& plan, std::span<std::complex<double>> work,
                          FftTwiddles& twiddles, std::span<double> xout, std::span<double> yout);

}  // namespace transform
