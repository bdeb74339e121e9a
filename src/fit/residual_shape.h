// Where a fit's misfit lies, so that a verdict can point at it: a step in
// the residual that the baseline did not take (a baseline jump, a seam
// between two digitised segments), or a part of the window that holds most
// of it (a band the reference lacks).
#pragma once

#include <span>
#include <vector>

namespace fit {

// A step or a tenth of the window that takes this share of the residual's
// sum of squares or more is what a verdict names as the misfit.
inline constexpr double telling_share = 1.0 / 3.0;
// A residual spread across the window with a lag-one correlation below this
// varies from point to point as noise does.
inline constexpr double noise_like_correlation = 0.3;

struct ResidualShape {
  // The step that, fitted beside the baseline, takes the most of the
  // residual's sum of squares: where it lies, its height (absorbance, the
  // high-wavenumber side less the low) and the share it takes, 0..1.
  double step_at = 0.0;  // cm-1
  double step = 0.0;
  double step_share = 0.0;
  // The tenth of the fitted span that holds the most of the sum of squares.
  double region_low = 0.0;  // cm-1
  double region_high = 0.0;
  double region_share = 0.0;
};

// The shape of `residual` at the ascending wavenumbers `x`, fitted with the
// baseline columns `baseline` (each as long as x; none without a baseline).
// A step is looked for with a twentieth of the points or more on each side,
// so that a spike at an end is not taken for one.
ResidualShape residual_shape(std::span<const double> x, std::span<const double> residual,
                             const std::vector<std::vector<double>>& baseline);

}  // namespace fit
