#include "app/verbs/fit_report.h"

#include <cstdio>

#include "transform/apodization.h"

namespace app {

std::string formatted(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string apodization_label(std::int32_t code) { return std::string(transform::apodization_name(code)); }

std::size_t columns_of(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string measured_line(const std::string& name, std::size_t file_points, const fit::SearchSummary& s) {
  return "Measured:  " + name + " (" + std::to_string(file_points) + " points; " + std::to_string(s.points) +
         " fitted from " + formatted("%.4f", s.window_low) + " to " + formatted("%.4f", s.window_high) +
         " cm-1, every " + formatted("%.6g", s.measured_spacing) + " cm-1)\n";
}

std::string searched_line(const fit::SearchSummary& s) {
  std::string shifts = "held at 0";
  if (s.max_shift > 0.0) shifts = formatted("-%.4g to ", s.max_shift) + formatted("+%.4g cm-1", s.max_shift);
  std::string stretches = "held at 0";
  if (s.stretch_max > s.stretch_min)
    stretches = formatted("%g to ", s.stretch_min) + formatted("%g", s.stretch_max);
  return "Searched:  resolution " + formatted("%.4g", s.resolution_min) + " to " +
         formatted("%.4g", s.resolution_max) + " cm-1, shift at the window's centre (" +
         formatted("%.2f", s.centre()) + " cm-1) " + shifts + ", stretch " + stretches;
}

std::string scale_line(const fit::SearchSummary& s) {
  const std::string c = formatted("%.2f", s.centre());
  return "Scale:     centre shift = shift + stretch * " + c + ", the shift at the window's centre (" + c +
         " cm-1), where it does not depend on the stretch";
}

std::string what_remains(const fit::InstrumentFigures& f) {
  const fit::ResidualShape& shape = f.residual_shape;
  if (shape.step_share >= fit::telling_share) {
    return "the residual holds a step of " + formatted("%+.3g", shape.step) + " absorbance at " +
           formatted("%.0f", shape.step_at) + " cm-1 (" + formatted("%.0f", 100.0 * shape.step_share) +
           " % of its sum of squares): fit each side with --window";
  }
  if (shape.region_share >= fit::telling_share) {
    return "the residual lies mostly (" + formatted("%.0f", 100.0 * shape.region_share) + " %) between " +
           formatted("%.0f", shape.region_low) + " and " + formatted("%.0f", shape.region_high) +
           " cm-1: a band there that the model lacks or misses";
  }
  if (f.residual_correlation < fit::noise_like_correlation) {
    return "the residual is spread across the window and changes from point to point like noise "
           "(lag-one correlation " + formatted("%.2f", f.residual_correlation) + ")";
  }
  return "the residual is spread across the window (no step, nor a tenth of the window, takes a "
         "third of it)";
}

}  // namespace app
