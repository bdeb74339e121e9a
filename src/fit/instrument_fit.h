// One instrument fitted to a measured spectrum with one apodization:
//
//   measured(x) = sum_j amount_j * D_j(sigma; R, W) + baseline(x),
//   x = (1 + stretch) * sigma + shift,
//
// the scale fitted about the centre of the points (see fit_core.h),
// D_j the reduction of reference j at resolution R (cm-1) and line shape W
// (the apodization, and the field of view, phase error and modulation loss
// of transform/line_shape_model.h) evaluated at the reference wavenumber
// sigma that the measured wavenumber x corresponds to, and the baseline a
// polynomial in u = (x - centre) / half_width over the fitted points. The
// amounts and the baseline are solved exactly by linear least squares at
// every trial; R, the shift, the stretch and the line-shape parameters
// searched are searched within bounds.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/fine_reduction.h"
#include "fit/residual_shape.h"
#include "transform/line_shape_model.h"

namespace fit {

// The measured points fitted: ascending wavenumbers and absorbances.
struct FittedPoints {
  std::vector<double> x;
  std::vector<double> y;
  double spacing = 0.0;  // cm-1, the median gap
};

// What is searched, every range resolved. A range whose ends are equal
// holds its parameter there.
struct InstrumentRanges {
  double resolution_min = 0.0;  // cm-1
  double resolution_max = 0.0;
  // The shift t at the pivot lies in shift_min .. shift_max, cm-1. Held
  // (equal ends), the pivot is 0 cm-1: t is the shift at 0 cm-1 and the
  // stretch turns the scale about 0 (see fit_core.h).
  double shift_min = 0.0;
  double shift_max = 0.0;
  double stretch_min = 0.0;  // the stretch lies in stretch_min .. stretch_max
  double stretch_max = 0.0;
  // Each line-shape parameter beyond the apodization (field of view,
  // phase, modulation loss: transform/line_shape_model.h) lies between its
  // value in shape_min and in shape_max; their apodizations are not used.
  transform::LineShapeModel shape_min;
  transform::LineShapeModel shape_max;
  bool fit_amounts = true;   // else every amount is 1
  std::int32_t baseline_degree = 0;  // 0..3; -1: no baseline

  bool shift_free() const { return shift_max > shift_min; }
  bool stretch_free() const { return stretch_max > stretch_min; }
  bool shape_free(const transform::InstrumentParameter& p) const {
    return shape_max.*p.field > shape_min.*p.field;
  }
  // The line shape a search starts from: each held parameter at its
  // value, each searched one at the value nearest 0 in its range (the
  // perfect interferometer where the range allows it).
  transform::LineShapeModel start_shape(std::int32_t apodization) const;
};

// The instrument's figures every fit reports, whatever it does with its
// references' amounts: standard errors NaN where undetermined, 0 when held.
struct InstrumentFigures {
  std::int32_t apodization = 0;
  double resolution = 0.0;  // cm-1
  double shift = 0.0;       // cm-1, at 0 cm-1
  double stretch = 0.0;     // relative
  // The shift at `centre`, the centre of the fitted points: shift +
  // stretch * centre, where the data pin it down.
  double centre_shift = 0.0;
  double centre = 0.0;
  double resolution_error = 0.0;
  double shift_error = 0.0;
  double stretch_error = 0.0;
  double centre_shift_error = 0.0;
  double rms = 0.0;
  double r_squared = 0.0;
  double sum_squares = 0.0;
  // Lag-one correlation of neighbouring residuals: near 0 for noise, near 1
  // where the residual is a misfit that spans many points.
  double residual_correlation = 0.0;
  // The residual's integrated autocorrelation time, in points (about 1 for
  // noise), and the residuals counted as independent, n / that time. The
  // standard errors count only these.
  double correlation_time = 1.0;
  double independent_points = 0.0;
  ResidualShape residual_shape;
  bool resolution_at_bound = false;  // the value lies on an end of its range
  bool shift_at_bound = false;       // (the shift's: the centre shift's)
  bool stretch_at_bound = false;
  // The line-shape parameters beyond the apodization (its apodization
  // field is `apodization`), their standard errors and bound marks, in the
  // order of transform::instrument_parameter_table.
  transform::LineShapeModel line_shape;
  std::array<double, transform::instrument_parameter_count> line_shape_error{};
  std::array<bool, transform::instrument_parameter_count> line_shape_at_bound{};
  // The boxcar's reduction changes only when L = 1/R passes a sample of the
  // interferogram: R is known to no better than the width of that step at
  // the fitted R, cm-1, reported here (0 for the other apodizations).
  double resolution_step = 0.0;
  std::string failure;  // why no fit was found; empty when one was
  bool failed() const { return !failure.empty(); }
};

struct InstrumentFit : InstrumentFigures {
  std::vector<double> amounts;   // one per reference
  std::vector<double> baseline;  // coefficients of u^0 .. u^degree, absorbance
  std::vector<double> amount_errors;
  std::vector<double> baseline_errors;
  // Each amount beyond three of its uncertainties from zero (false when the
  // amounts are held).
  std::vector<bool> detected;
};

// The model's wavenumbers: the reference wavenumber of measured x for the
// shift at 0 cm-1.
inline double reference_wavenumber(double x, double shift, double stretch) {
  return (x - shift) / (1.0 + stretch);
}

// Fits the prepared references (one FineReduction each, all prepared over
// the band around `points`) with apodization `apodization`. `need_lo` ..
// `need_hi` is the range of reference wavenumbers any trial can ask for.
InstrumentFit fit_instrument(std::span<FineReduction* const> references, const FittedPoints& points,
                             const InstrumentRanges& ranges, double need_lo, double need_hi,
                             std::int32_t apodization);

}  // namespace fit
