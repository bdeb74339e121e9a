// What every fit of references to a measured spectrum settles first: the
// measured points fitted, the ranges searched and the band the reductions
// must cover, from the options and the spectra, with a sentence for input
// that cannot be fitted.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fit/instrument_fit.h"
#include "transform/line_shape_model.h"

namespace fit {

// Largest stretch searched by default either way: calibration errors of
// real instruments' wavenumber scales stay well inside half a percent.
inline constexpr double default_stretch = 5e-3;
// The largest stretch either way accepted at all: beyond it the model's
// scale is no longer a calibration error.
inline constexpr double largest_stretch = 0.1;
// The default shift range, in finest resolutions searched: a few
// resolutions, so that a shift of a line width or two is found while a
// neighbouring line's position is not reached for.
inline constexpr double default_shift_resolutions = 4.0;
// Default degree of the baseline polynomial: a sloping line, because a
// real measured spectrum's baseline drifts across a wide window and a slope
// costs one column.
inline constexpr std::int32_t default_baseline_degree = 1;
inline constexpr std::int32_t largest_baseline_degree = 3;

// Where the amounts (the scale of a match) act: on the references'
// absorbances before the reduction (exact for bands of any strength), or on
// the reduced absorbances (the linear form: faster, exact for weak bands).
enum class Model { absorbance, linear };

struct FitOptions {
  // Wavenumber window fitted, cm-1; 0 and 0: the whole overlap.
  double window_low = 0.0;
  double window_high = 0.0;
  // An apodization code, or -1 for every one.
  std::int32_t apodization = -1;
  // Resolutions searched, cm-1; 0: from the measured spacing (twice it at
  // the low end, 32 times it at the high end, and no more than an eighth of
  // the window). The search never goes below the measured spacing.
  double resolution_min = 0.0;
  double resolution_max = 0.0;
  // The shift. Without fit_shift: held at 0. With it: held at shift_min
  // (the shift at 0 cm-1) when shift_min == shift_max != 0; searched over
  // shift_min .. shift_max (at the window's centre, cm-1) when those
  // differ; else over -max_shift .. +max_shift, max_shift 0 meaning four
  // times the finest resolution searched.
  double max_shift = 0.0;
  double shift_min = 0.0;
  double shift_max = 0.0;
  bool fit_shift = true;
  // The stretch (relative). Without fit_stretch: held at 0. With it:
  // searched over stretch_min .. stretch_max, held there when they are
  // equal.
  bool fit_stretch = true;
  double stretch_min = -default_stretch;
  double stretch_max = default_stretch;
  // The line-shape parameters beyond the apodization: each held at its
  // value in shape_min when that equals shape_max's, else searched between
  // the two (apodization fields unused). Default: all held at 0.
  transform::LineShapeModel shape_min;
  transform::LineShapeModel shape_max;
  bool fit_scale = true;  // else every amount is 1
  // Degree of the baseline polynomial 0..3; -1: no baseline.
  std::int32_t baseline_degree = default_baseline_degree;
  Model model = Model::absorbance;
};

// A reference as the setup sees it: its range and spacing, cm-1.
struct ReferenceExtent {
  double low = 0.0;
  double high = 0.0;
  double spacing = 0.0;
};

struct FitSetup {
  FittedPoints points;
  InstrumentRanges ranges;
  double window_low = 0.0;  // the wavenumbers fitted, cm-1
  double window_high = 0.0;
  double need_lo = 0.0;  // reference wavenumbers any trial asks for
  double need_hi = 0.0;
  // The band to prepare, margins for the transform and the widest field of
  // view's box included.
  double band_lo = 0.0;
  double band_hi = 0.0;
  double finest_spacing = 0.0;  // the finest output spacing any trial asks for
};

// What a fit searched, as its results report it.
struct SearchSummary {
  std::int32_t points = 0;     // measured points fitted
  double window_low = 0.0;     // the wavenumbers fitted, cm-1
  double window_high = 0.0;
  double measured_spacing = 0.0;  // cm-1
  double resolution_min = 0.0;    // the range searched, cm-1
  double resolution_max = 0.0;
  double max_shift = 0.0;    // of the shift at the window's centre; 0 when held
  // The shifts searched (at the window's centre), or at both ends the
  // value held (at 0 cm-1).
  double shift_min = 0.0;
  double shift_max = 0.0;
  double stretch_min = 0.0;  // both the value when held (0 by default)
  double stretch_max = 0.0;
  // The line-shape parameters' ranges (InstrumentRanges).
  transform::LineShapeModel shape_min;
  transform::LineShapeModel shape_max;
  std::int32_t baseline_degree = 0;  // -1: none
  Model model = Model::absorbance;
  // The centre of the wavenumbers fitted, where the centre shift is given.
  double centre() const { return 0.5 * (window_low + window_high); }
};

// Checks the options and the spectra (refusing with core::ArgumentError and
// a sentence) and settles the points and ranges.
FitSetup set_up_fit(std::span<const ReferenceExtent> references,
                    std::span<const double> measured_x, std::span<const double> measured_y,
                    const FitOptions& options);

// The summary of what `setup` searches, in `model`.
SearchSummary summary_of(const FitSetup& setup, Model model);

// Whether the reference values that lie in lo..hi vary; a flat reference is
// refused by the caller.
bool varies(std::span<const double> x, std::span<const double> y, double lo, double hi);

}  // namespace fit
