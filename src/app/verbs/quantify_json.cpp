/*
 * Builds the JSON text of one quantification by appending to a single string, so each comma and
 * bracket is placed by hand and the sections must stay in order. The figures come from the fit
 * result, while file names, path length and notes come from the report; the two are joined by
 * position, name j with amount j. The separators handed to ranges_json and line_shape_json give
 * their fragments the same compact style as the rest.
 */
#include "app/verbs/quantify_json.h"

#include <cmath>
#include <cstdio>

#include "app/verbs/fit_report.h"
#include "app/verbs/json_text.h"
#include "transform/apodization.h"

namespace app {

namespace {

// The comma goes before each element but the first, so {1, 2} gives "[1,2]" and an empty vector
// gives "[]".
std::string numbers(const std::vector<double>& v) {
  std::string s = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) s += ",";
    s += json_number(v[i]);
  }
  return s + "]";
}

}  // namespace

std::string quantify_json(const fit::QuantifyResult& r, const QuantifyReport& report) {
  const fit::InstrumentFit& f = r.fit;
  std::string s = "{\"measured\":" + json_string(report.measured) + ",\"model\":" +
                  json_string(r.model == fit::Model::linear ? "linear" : "absorbance");
  s += ",\"searched\":{\"window\":[" + json_number(r.window_low) + "," + json_number(r.window_high) +
       "],\"points\":" + std::to_string(r.points) +
       ",\"measured_spacing\":" + json_number(r.measured_spacing) + ",\"resolution\":[" +
       json_number(r.resolution_min) + "," + json_number(r.resolution_max) + "],\"max_shift\":" +
       json_number(r.max_shift) + ",\"stretch\":[" + json_number(r.stretch_min) + "," +
       json_number(r.stretch_max) + "]" + ranges_json(r, ",", ":", "") + ",\"baseline_degree\":" + std::to_string(r.baseline_degree) +
       ",\"apodizations\":[";
  // The rms is read at the index of its apodization, so apodization_rms must be at least as long
  // as apodizations_tried.
  for (std::size_t i = 0; i < r.apodizations_tried.size(); ++i) {
    s += std::string(i ? "," : "") + "{\"apodization\":" +
         json_string(std::string(transform::apodization_name(r.apodizations_tried[i]))) +
         ",\"rms\":" + json_number(r.apodization_rms[i]) + "}";
  }
  s += "]}";
  s += ",\"instrument\":{\"apodization\":" +
       json_string(std::string(transform::apodization_name(f.apodization))) +
       ",\"resolution\":" + json_number(f.resolution) + ",\"resolution_error\":" +
       json_number(f.resolution_error) + ",\"resolution_at_bound\":" + json_bool(f.resolution_at_bound) +
       ",\"shift\":" + json_number(f.shift) + ",\"shift_error\":" + json_number(f.shift_error) +
       ",\"shift_at_bound\":" + json_bool(f.shift_at_bound) + ",\"stretch\":" + json_number(f.stretch) +
       ",\"stretch_error\":" + json_number(f.stretch_error) +
       ",\"stretch_at_bound\":" + json_bool(f.stretch_at_bound) +
       ",\"centre\":" + json_number(r.centre()) + ",\"centre_shift\":" + json_number(f.centre_shift) +
       ",\"centre_shift_error\":" + json_number(f.centre_shift_error) + line_shape_json(r, f, ",", ":") + "}";
  s += ",\"references\":[";
  // The amounts set the number of entries. A missing name becomes an empty string and a missing
  // detected flag false, but amount_errors is indexed unchecked and must be as long as amounts.
  for (std::size_t j = 0; j < f.amounts.size(); ++j) {
    s += std::string(j ? "," : "") + "{\"file\":" +
         json_string(j < report.references.size() ? report.references[j] : std::string()) +
         ",\"amount\":" + json_number(f.amounts[j]) + ",\"amount_error\":" + json_number(f.amount_errors[j]) +
         ",\"detected\":" + json_bool(j < f.detected.size() && f.detected[j]);
    // Without a path length both concentration keys are left out, while path_length_m below stays
    // as null. An amount of 50 over 10 m gives 5.
    if (report.path_length > 0.0) {
      s += ",\"concentration_umol_per_mol\":" + json_number(f.amounts[j] / report.path_length) +
           ",\"concentration_error\":" + json_number(f.amount_errors[j] / report.path_length);
    }
    s += "}";
  }
  s += "],\"path_length_m\":" + (report.path_length > 0.0 ? json_number(report.path_length) : "null");
  // The middle and half the width of the window: 2000 to 2100 gives 2050 and 50, so (x - centre) /
  // half_width runs from -1 to 1 across it.
  s += ",\"baseline\":{\"coefficients\":" + numbers(f.baseline) + ",\"errors\":" +
       numbers(f.baseline_errors) + ",\"centre\":" + json_number(0.5 * (r.window_low + r.window_high)) +
       ",\"half_width\":" + json_number(0.5 * (r.window_high - r.window_low)) + "}";
  s += ",\"rms\":" + json_number(f.rms) + ",\"r_squared\":" + json_number(f.r_squared) +
       ",\"residual_correlation\":" + json_number(f.residual_correlation) +
       ",\"independent_points\":" + json_number(f.independent_points) + ",\"notes\":[";
  for (std::size_t i = 0; i < report.notes.size(); ++i) {
    if (i) s += ",";
    s += json_string(report.notes[i]);
  }
  s += "]}\n";
  return s;
}

}  // namespace app
