#include "app/verbs/fit_report.h"

#include <algorithm>
#include <cmath>

#include "app/verbs/json_text.h"
#include "exports/text_util.h"
#include "transform/apodization.h"

namespace app {

std::string apodization_label(std::int32_t code) { return std::string(transform::apodization_name(code)); }

std::size_t columns_of(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string padded(const std::string& s, std::size_t width) {
  const std::size_t columns = columns_of(s);
  return columns < width ? s + std::string(width - columns, ' ') : s;
}

std::string quantification_csv(const fit::QuantifyResult& r) {
  std::string csv = "wavenumber_cm-1,measured,fit,residual";
  for (std::size_t j = 0; j < r.shares.size(); ++j) csv.append(",share_").append(std::to_string(j + 1));
  csv += "\n";
  for (std::size_t i = 0; i < r.x.size(); ++i) {
    csv += exports::shortest(r.x[i]) + "," + exports::shortest(r.measured[i]) + "," +
           exports::shortest(r.fitted[i]) + "," + exports::shortest(r.residual[i]);
    for (const auto& s : r.shares) csv.append(",").append(exports::shortest(s[i]));
    csv += "\n";
  }
  return csv;
}

std::string with_error(double v, double e) {
  if (!std::isfinite(e) || !(e > 0.0)) return formatted("%.6g", v) + " ± ?";
  const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(e))), 0, 12);
  return exports::fixed(v, decimals) + " ± " + exports::fixed(e, decimals);
}

std::string measured_line(const std::string& name, std::size_t file_points, const fit::SearchSummary& s) {
  return "Measured:  " + name + " (" + std::to_string(file_points) + " points; " + std::to_string(s.points) +
         " fitted from " + formatted("%.4f", s.window_low) + " to " + formatted("%.4f", s.window_high) +
         " cm-1, every " + formatted("%.6g", s.measured_spacing) + " cm-1)\n";
}

namespace {

// " mrad": the unit after a value, or nothing.
std::string unit_after(const transform::InstrumentParameter& p) {
  std::string unit;
  if (!p.unit.empty()) unit.append(" ").append(p.unit);
  return unit;
}

}  // namespace

std::string searched_line(const fit::SearchSummary& s) {
  std::string shifts = "held at 0";
  if (s.shift_max > s.shift_min && s.shift_min == -s.shift_max)
    shifts = formatted("-%.4g to ", s.max_shift) + formatted("+%.4g cm-1", s.max_shift);
  else if (s.shift_max > s.shift_min)
    shifts = formatted("%+.4g to ", s.shift_min) + formatted("%+.4g cm-1", s.shift_max);
  else if (s.shift_min != 0.0)
    shifts = formatted("held at %g cm-1 (at 0 cm-1)", s.shift_min);
  std::string stretches = "held at 0";
  if (s.stretch_max > s.stretch_min)
    stretches = formatted("%g to ", s.stretch_min) + formatted("%g", s.stretch_max);
  else if (s.stretch_min != 0.0)
    stretches = formatted("held at %g", s.stretch_min);
  std::string line = "Searched:  resolution " + formatted("%.4g", s.resolution_min) + " to " +
                     formatted("%.4g", s.resolution_max) + " cm-1, shift at the window's centre (" +
                     formatted("%.2f", s.centre()) + " cm-1) " + shifts + ", stretch " + stretches;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (!shows(s, p)) continue;
    const double lo = s.shape_min.*p.field;
    const double hi = s.shape_max.*p.field;
    const std::string unit = unit_after(p);
    line += ", " + std::string(p.display_name) +
            (hi > lo ? formatted(" %g to ", lo) + formatted("%g", hi) : formatted(" held at %g", lo)) + unit;
  }
  return line;
}


bool shows(const fit::SearchSummary& s, const transform::InstrumentParameter& p) {
  return s.shape_min.*p.field != 0.0 || s.shape_max.*p.field != 0.0;
}

std::string parameter_key(const transform::InstrumentParameter& p) {
  std::string key(p.option.substr(2));
  for (char& c : key) c = c == '-' ? '_' : c;
  return key;
}

std::string parameter_heading(const transform::InstrumentParameter& p) {
  std::string heading(p.display_name);
  if (!p.unit.empty()) heading.append("/").append(p.unit);
  return heading;
}

namespace {

std::size_t index_of(const transform::InstrumentParameter& p) {
  return static_cast<std::size_t>(&p - transform::instrument_parameters().data());
}

}  // namespace

std::string parameter_cell(const fit::SearchSummary& s, const fit::InstrumentFigures& f,
                           const transform::InstrumentParameter& p, bool with_unit) {
  const double v = f.line_shape.*p.field;
  const std::size_t k = index_of(p);
  const std::string unit = with_unit ? unit_after(p) : std::string();
  if (!(s.shape_max.*p.field > s.shape_min.*p.field)) return formatted("%g", v) + unit + " (held)";
  const double e = f.line_shape_error[k];
  std::string cell =
      formatted("%.4g", v) + " ± " + (std::isfinite(e) && e > 0.0 ? formatted("%.2g", e) : "?") + unit;
  if (f.line_shape_at_bound[k]) cell += " [bound]";
  return cell;
}

std::string line_shape_json(const fit::SearchSummary& s, const fit::InstrumentFigures& f,
                            std::string_view separator, std::string_view colon) {
  std::string j;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (!shows(s, p)) continue;
    const std::string key = std::string("\"").append(parameter_key(p));
    const std::size_t k = index_of(p);
    j.append(separator).append(key + "\"").append(colon).append(json_number(f.line_shape.*p.field));
    j.append(separator).append(key + "_error\"").append(colon).append(json_number(f.line_shape_error[k]));
    j.append(separator).append(key + "_at_bound\"").append(colon).append(json_bool(f.line_shape_at_bound[k]));
  }
  return j;
}

std::string ranges_json(const fit::SearchSummary& s, std::string_view separator, std::string_view colon,
                        std::string_view suffix) {
  std::string j;
  const auto pair = [&](double a, double b) {
    return std::string("[").append(json_number(a)).append(separator).append(json_number(b)).append("]");
  };
  if (s.shift_min != -s.shift_max)
    j.append(separator).append("\"shift" + std::string(suffix) + "\"").append(colon).append(pair(s.shift_min, s.shift_max));
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (!shows(s, p)) continue;
    j.append(separator).append("\"").append(parameter_key(p)).append(suffix).append("\"").append(colon);
    j.append(pair(s.shape_min.*p.field, s.shape_max.*p.field));
  }
  return j;
}

std::vector<std::string> line_shape_bound_notes(const fit::SearchSummary& s, const fit::InstrumentFigures& f) {
  std::vector<std::string> notes;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const std::size_t k = index_of(p);
    const double lo = s.shape_min.*p.field;
    const double hi = s.shape_max.*p.field;
    const double v = f.line_shape.*p.field;
    // An end that is the parameter's own limit (no field of view) is where
    // the instrument may well be.
    const bool on_limit = std::fabs(v - p.low) <= std::fabs(v - p.high) ? lo == p.low : hi == p.high;
    if (!(hi > lo) || !f.line_shape_at_bound[k] || on_limit) continue;
    const std::string unit = unit_after(p);
    notes.push_back("the best " + std::string(p.display_name) + " lies on an end of the range searched (" +
                    formatted("%g to ", lo) + formatted("%g", hi) + unit + "); widen it with " +
                    std::string(p.option) + " MIN:MAX.");
  }
  return notes;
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
