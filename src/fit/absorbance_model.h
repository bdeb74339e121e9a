// The amounts where the physics puts them: measured absorbance =
// -log10(reduction of 10^(-sum_j amount_j * A_j)) + baseline, the
// references' absorbances A_j scaled before the reduction. A strong band
// changes shape when the resolution is lowered, so scaling a reduced
// absorbance (the linear form of instrument_fit.h) is exact only for weak
// bands. Starting from the linear form's fit, the amounts, the shift and
// the stretch are found by Gauss-Newton steps (the baseline solved with
// each) and the resolution by Brent's method around the linear form's.
#pragma once

#include <span>
#include <vector>

#include "fit/fine_reduction.h"
#include "fit/instrument_fit.h"

namespace fit {

// A reference as given: ascending wavenumbers evenly `spacing` apart and
// absorbance.
struct ReferenceSpectrum {
  std::span<const double> x;
  std::span<const double> y;
  double spacing = 0.0;
};

// The references on one grid, that of the finest, each resampled by linear
// interpolation where its grid differs, to be summed with their amounts.
class CommonGrid {
 public:
  explicit CommonGrid(std::span<const ReferenceSpectrum> references);
  std::span<const double> x() const { return x_; }
  double spacing() const { return spacing_; }
  // sum_j amounts[j] * A_j on the grid.
  const std::vector<double>& mixture(std::span<const double> amounts);

 private:
  std::vector<double> x_;
  std::vector<std::vector<double>> a_;
  std::vector<double> sum_;
  double spacing_ = 0.0;
};

// Refines `fit` in the model above, in place: amounts, baseline, shift,
// stretch, resolution, their errors, bound flags and residual figures. `work` is prepared
// anew for every trial mixture. A reduction that fails sets fit.failure.
void refine_in_absorbance(CommonGrid& grid, const FittedPoints& points,
                          const InstrumentRanges& ranges, double band_lo, double band_hi,
                          double finest_spacing, double need_lo, double need_hi, InstrumentFit& fit,
                          FineReduction& work);

}  // namespace fit
