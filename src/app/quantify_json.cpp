#include "app/quantify_json.h"

#include <cmath>
#include <cstdio>

#include "transform/apodization.h"

namespace app {

namespace {

std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string string(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string numbers(const std::vector<double>& v) {
  std::string s = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) s += ",";
    s += number(v[i]);
  }
  return s + "]";
}

std::string boolean(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string quantify_json(const fit::QuantifyResult& r, const QuantifyReport& report) {
  const fit::InstrumentFit& f = r.fit;
  std::string s = "{\"measured\":" + string(report.measured) + ",\"model\":" +
                  string(r.model == fit::Model::linear ? "linear" : "absorbance");
  s += ",\"searched\":{\"window\":[" + number(r.window_low) + "," + number(r.window_high) +
       "],\"points\":" + std::to_string(r.points) +
       ",\"measured_spacing\":" + number(r.measured_spacing) + ",\"resolution\":[" +
       number(r.resolution_min) + "," + number(r.resolution_max) + "],\"max_shift\":" +
       number(r.max_shift) + ",\"stretch\":[" + number(r.stretch_min) + "," +
       number(r.stretch_max) + "],\"baseline_degree\":" + std::to_string(r.baseline_degree) +
       ",\"apodizations\":[";
  for (std::size_t i = 0; i < r.windows_tried.size(); ++i) {
    s += std::string(i ? "," : "") + "{\"apodization\":" +
         string(std::string(transform::apodization_name(r.windows_tried[i]))) +
         ",\"rms\":" + number(r.window_rms[i]) + "}";
  }
  s += "]}";
  s += ",\"instrument\":{\"apodization\":" +
       string(std::string(transform::apodization_name(f.apodization))) +
       ",\"resolution\":" + number(f.resolution) + ",\"resolution_error\":" +
       number(f.resolution_error) + ",\"resolution_at_bound\":" + boolean(f.resolution_at_bound) +
       ",\"shift\":" + number(f.shift) + ",\"shift_error\":" + number(f.shift_error) +
       ",\"shift_at_bound\":" + boolean(f.shift_at_bound) + ",\"stretch\":" + number(f.stretch) +
       ",\"stretch_error\":" + number(f.stretch_error) +
       ",\"stretch_at_bound\":" + boolean(f.stretch_at_bound) + "}";
  s += ",\"references\":[";
  for (std::size_t j = 0; j < f.amounts.size(); ++j) {
    s += std::string(j ? "," : "") + "{\"file\":" +
         string(j < report.references.size() ? report.references[j] : std::string()) +
         ",\"amount\":" + number(f.amounts[j]) + ",\"amount_error\":" + number(f.amount_errors[j]);
    if (report.path_length > 0.0) {
      s += ",\"concentration_umol_per_mol\":" + number(f.amounts[j] / report.path_length) +
           ",\"concentration_error\":" + number(f.amount_errors[j] / report.path_length);
    }
    s += "}";
  }
  s += "],\"path_length_m\":" + (report.path_length > 0.0 ? number(report.path_length) : "null");
  s += ",\"baseline\":{\"coefficients\":" + numbers(f.baseline) + ",\"errors\":" +
       numbers(f.baseline_errors) + ",\"centre\":" + number(0.5 * (r.window_low + r.window_high)) +
       ",\"half_width\":" + number(0.5 * (r.window_high - r.window_low)) + "}";
  s += ",\"rms\":" + number(f.rms) + ",\"r_squared\":" + number(f.r_squared) +
       ",\"residual_correlation\":" + number(f.residual_correlation) + ",\"notes\":[";
  for (std::size_t i = 0; i < report.notes.size(); ++i) {
    if (i) s += ",";
    s += string(report.notes[i]);
  }
  s += "]}\n";
  return s;
}

}  // namespace app
