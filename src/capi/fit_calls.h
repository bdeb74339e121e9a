// What ftsd_match and ftsd_quantify share: their options checked as the fit
// takes them, and the instrument's figures copied out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "fit/fit_setup.h"
#include "fit/instrument_fit.h"
#include "ftsdegrade.h"

namespace capi {

// The options of a match or quantification, checked, as the fit takes them
// (`options` null: the defaults), after the measured x and y are checked.
fit::FitOptions checked_fit_options(const ftsd_match_options* options, const double* x,
                                    const double* y, std::int32_t n);

// Copies the figures of a fitted instrument that a match's apodization fit
// (ftsd_match_window) and a quantification (ftsd_quantify_result) both
// report: apodization, resolution, shift, stretch and the line shape's
// parameters with their errors and bounds, the baseline's first four coefficients and errors, and the
// residual's size.
template <class Out>
void copy_instrument_figures(const fit::InstrumentFigures& fit, std::span<const double> baseline,
                             std::span<const double> baseline_errors, Out& out) {
  out.apodization = fit.apodization;
  out.resolution = fit.resolution;
  out.resolution_error = fit.resolution_error;
  out.shift = fit.shift;
  out.shift_error = fit.shift_error;
  out.stretch = fit.stretch;
  out.stretch_error = fit.stretch_error;
  out.centre_shift = fit.centre_shift;
  out.centre_shift_error = fit.centre_shift_error;
  out.resolution_at_bound = fit.resolution_at_bound ? 1 : 0;
  out.shift_at_bound = fit.shift_at_bound ? 1 : 0;
  out.stretch_at_bound = fit.stretch_at_bound ? 1 : 0;
  const std::size_t terms = std::min<std::size_t>(baseline.size(), 4);
  for (std::size_t k = 0; k < terms; ++k) {
    out.baseline_coefficients[k] = baseline[k];
    out.baseline_errors[k] = baseline_errors[k];
  }
  out.rms = fit.rms;
  out.r_squared = fit.r_squared;
  out.fov = fit.line_shape.field_of_view;
  out.phase = fit.line_shape.phase;
  out.modulation_loss = fit.line_shape.modulation_loss;
  out.fov_error = fit.line_shape_error[0];
  out.phase_error = fit.line_shape_error[1];
  out.modulation_loss_error = fit.line_shape_error[2];
  out.fov_at_bound = fit.line_shape_at_bound[0] ? 1 : 0;
  out.phase_at_bound = fit.line_shape_at_bound[1] ? 1 : 0;
  out.modulation_loss_at_bound = fit.line_shape_at_bound[2] ? 1 : 0;
}

// Copies the ranges searched beyond the older ones (the shift's ends and
// the line shape's) that a match's and a quantification's results report.
template <class Out>
void copy_added_ranges(const fit::SearchSummary& s, Out& out) {
  out.shift_min = s.shift_min;
  out.shift_max = s.shift_max;
  out.fov_min = s.shape_min.field_of_view;
  out.fov_max = s.shape_max.field_of_view;
  out.phase_min = s.shape_min.phase;
  out.phase_max = s.shape_max.phase;
  out.modulation_loss_min = s.shape_min.modulation_loss;
  out.modulation_loss_max = s.shape_max.modulation_loss;
}

}  // namespace capi
