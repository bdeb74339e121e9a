// The reduction of one reference evaluated anywhere: the reference is laid
// on the transform grid and transformed forward once; each trial resolution
// and apodization then costs one backward transform onto an output grid much
// finer than the points it is evaluated at, and values between the grid
// points come from cubic interpolation. The shift is a phase ramp on the
// interferogram, that is a translation of the reduced transmittance, so the
// spectrum at shift s and wavenumber x is the unshifted one at x - s.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/plan.h"
#include "fit/uniform_cubic.h"
#include "reduce/labels.h"
#include "reduce/needed_part.h"
#include "transform/fft.h"
#include "transform/line_shape_model.h"

namespace fit {

// How much finer than the points it is evaluated at the output grid is made,
// and how much finer than the resolution: the cubic's error then stays below
// 1e-4 of the band depth (see the tests of the evaluation).
inline constexpr double points_per_measured_step = 8.0;
inline constexpr double points_per_resolution = 32.0;

// How far a batch-labelled reduction's output wavenumbers lie above the
// wavenumbers its values belong to (see reduce/labels.h). The fine
// reduction below places its values where they belong; a batch-labelled
// output matches it when shifted by this amount.
using reduce::label_error;

// The finest output spacing needed for points `spacing` apart at
// resolutions from `resolution` up (cm-1).
double output_spacing_for(double spacing, double resolution);

class FineReduction {
 public:
  FineReduction();
  FineReduction(const FineReduction&) = delete;
  FineReduction& operator=(const FineReduction&) = delete;

  // Takes the reference (ascending wavenumbers x, cm-1, evenly `spacing`
  // apart, absorbance y) and transforms the band that holds the window
  // lo..hi (cm-1) forward, sized for output spacings down to
  // `finest_spacing`; its storage grows with the plan. Only the reference's
  // part in lo..hi is used, its absorbances below reduce::lowest_absorbance
  // raised to it (reduce/needed_part.h; clamped() tells them). A field of
  // view (full angle, mrad) is applied to the grid before the transform, so
  // every reduction until the next prepare() has it. Failures throw as the
  // reduction does (arithmetic, a grid mismatch).
  void prepare(std::span<const double> x, std::span<const double> y, double spacing, double lo,
               double hi, double finest_spacing, double field_of_view = 0.0);
  // Prepares the same reference over the same band again with another
  // field of view (nothing to do when it is the one prepared); the count
  // of reductions goes on.
  void refocus(double field_of_view);
  double field_of_view() const { return field_of_view_; }

  // The reduced absorbance at `resolution` (cm-1) with apodization code
  // `apodization`, unshifted, at the wavenumbers its values belong to, on the coarsest grid of the
  // plan's family that is no coarser than `spacing_limit`, covering at least lo..hi. An empty grid
  // when a transmittance in that range is zero or negative (the tool would refuse that result).
  UniformGrid reduce(double resolution, std::int32_t apodization, double spacing_limit, double lo,
                     double hi);
  // The same with the apodization, phase error and modulation loss of
  // `model` (its field of view is prepare()'s).
  UniformGrid reduce(double resolution, const transform::LineShapeModel& model,
                     double spacing_limit, double lo, double hi);

  const core::TransformPlan& plan() const { return plan_; }
  // The grid offset of the reference: the same for every plan.
  double offset() const { return offset_; }
  // Backward transforms made since prepare().
  std::int32_t reductions() const { return reductions_; }
  // The reference's points that prepare() raised to the lowest absorbance.
  const reduce::Clamped& clamped() const { return clamped_; }

 private:
  core::TransformPlan plan_;
  double offset_ = 0.0;
  double reference_spacing_ = 0.0;
  double band_lo_ = 0.0;  // prepare()'s band and finest spacing, for refocus()
  double band_hi_ = 0.0;
  double finest_spacing_ = 0.0;
  double field_of_view_ = 0.0;
  std::vector<std::complex<double>> forward_;
  std::vector<std::complex<double>> work_;
  std::vector<double> xout_;
  std::vector<double> yout_;
  std::vector<double> reference_x_;
  std::vector<double> reference_y_;
  std::unique_ptr<transform::FftTwiddles> twiddles_;
  std::int32_t reductions_ = 0;
  reduce::Clamped clamped_;
};

// The reduction of the reference at the settings given, evaluated at the
// wavenumbers `at` (cm-1, any order) into `out`, by the method above; the
// reference is ascending, evenly `spacing` apart, and only its part within
// reduce::needed_margin of the points asked for is used. Points of `at` the
// reduction does not reach throw core::ArgumentError, a transmittance at or
// below zero core::RangeError.
void reduce_at(std::span<const double> x, std::span<const double> y, double spacing,
               double resolution, std::int32_t apodization, double shift,
               std::span<const double> at, std::span<double> out, FineReduction& work);
// The same with every parameter of the line-shape model.
void reduce_at(std::span<const double> x, std::span<const double> y, double spacing,
               double resolution, const transform::LineShapeModel& model, double shift,
               std::span<const double> at, std::span<double> out, FineReduction& work);

}  // namespace fit
