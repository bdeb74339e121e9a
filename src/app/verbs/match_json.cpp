/*
 * Turns a match result into JSON by joining strings directly, with no document tree in between.
 * match_json writes the search-wide values and calls fit_json for the best fit, for each entry of
 * fits and for the runner-up, so the best fit appears both on its own and inside "windows". Fields
 * come out in the order they are joined and the separators are written by hand, so an added field
 * must bring its own comma.
 */
#include "app/verbs/match_json.h"

#include <algorithm>
#include <vector>

#include "app/verbs/fit_report.h"
#include "app/verbs/json_text.h"
#include "transform/apodization.h"

namespace app {

namespace {

std::string verdict_name(fit::Verdict v) {
  switch (v) {
    case fit::Verdict::clear:
      return "clear";
    case fit::Verdict::ambiguous:
      return "ambiguous";
    case fit::Verdict::poor:
      return "poor";
  }
  // Reached when v holds a value outside the listed enumerators; it is then reported as the
  // weakest verdict.
  return "poor";
}

// Stops at the shorter of `count` and the vector, so surplus entries are dropped and a short
// vector is not overrun: three values with count 2 give two, and count 0 gives "[]".
std::string list(const std::vector<double>& v, std::size_t count) {
  std::string j = "[";
  for (std::size_t i = 0; i < count && i < v.size(); ++i) {
    if (i > 0) j += ", ";
    j += json_number(v[i]);
  }
  return j + "]";
}

// One window's fit; `terms` baseline coefficients (the polynomial's degree + 1).
std::string fit_json(const fit::ApodizationFit& w, std::size_t terms, const fit::SearchSummary& s) {
  // line_shape_json gets the separators and is joined with no comma before it, so any text it
  // returns must start with one. A failed window keeps all its fields and gives its reason in
  // "failure", which is null otherwise.
  return "{\"apodization\": " + json_string(transform::apodization_name(w.apodization)) +
         ", \"resolution\": " + json_number(w.resolution) + ", \"shift\": " + json_number(w.shift) +
         ", \"scale\": " + json_number(w.scale) + ", \"baseline\": " + json_number(w.baseline) +
         ", \"resolution_error\": " + json_number(w.resolution_error) +
         ", \"shift_error\": " + json_number(w.shift_error) +
         ", \"scale_error\": " + json_number(w.scale_error) +
         ", \"baseline_error\": " + json_number(w.baseline_error) + ", \"rms\": " + json_number(w.rms) +
         ", \"r_squared\": " + json_number(w.r_squared) +
         ", \"resolution_at_bound\": " + json_bool(w.resolution_at_bound) +
         ", \"shift_at_bound\": " + json_bool(w.shift_at_bound) +
         ", \"resolution_step\": " + json_number(w.resolution_step) +
         ", \"stretch\": " + json_number(w.stretch) +
         ", \"stretch_error\": " + json_number(w.stretch_error) +
         ", \"stretch_at_bound\": " + json_bool(w.stretch_at_bound) +
         ", \"centre_shift\": " + json_number(w.centre_shift) +
         ", \"centre_shift_error\": " + json_number(w.centre_shift_error) +
         ", \"baseline_coefficients\": " + list(w.baseline_coefficients, terms) +
         ", \"baseline_errors\": " + list(w.baseline_errors, terms) + line_shape_json(s, w, ", ", ": ") +
         ", \"failure\": " + (w.failed() ? json_string(w.failure) : std::string("null")) + "}";
}

std::string pair(double a, double b) {
  std::string j = "[";
  j += json_number(a);
  j += ", ";
  j += json_number(b);
  j += "]";
  return j;
}

}  // namespace

std::string match_json(const fit::MatchResult& r, const MatchJsonExtras& extras) {
  // Degree 2 gives 3 terms. The clamp comes before the cast because a negative sum would wrap to a
  // huge size_t; degree -1 or lower gives 0 terms and empty lists.
  const std::size_t terms = static_cast<std::size_t>(std::max(r.baseline_degree + 1, 0));
  std::string windows = "[";
  for (std::size_t i = 0; i < r.fits.size(); ++i) {
    if (i > 0) windows += ", ";
    windows += fit_json(r.fits[i], terms, r);
  }
  windows += "]";
  // at() throws std::out_of_range when the index is outside fits, so an empty result cannot be
  // written; runner_up below is held to the same rule.
  const fit::ApodizationFit& best = r.fits.at(r.best);
  // The grade is worked out here from the best fit's r_squared, while the verdict is taken from
  // the result. ranges_json, like line_shape_json, must supply its own leading comma.
  return "{\"best\": " + fit_json(best, terms, r) + ", \"windows\": " + windows +
         ", \"runner_up\": " + fit_json(r.fits.at(r.runner_up), terms, r) +
         ", \"verdict\": " + json_string(verdict_name(r.verdict)) +
         ", \"grade\": " + json_string(fit::grade_name(fit::grade_of(best.r_squared))) +
         ", \"evidence\": " + json_number(r.evidence) + ", \"points\": " + std::to_string(r.points) +
         ", \"window\": " + pair(r.window_low, r.window_high) +
         ", \"measured_spacing\": " + json_number(r.measured_spacing) +
         ", \"resolution_range\": " + pair(r.resolution_min, r.resolution_max) +
         ", \"max_shift\": " + json_number(r.max_shift) + ", \"reductions\": " +
         std::to_string(r.reductions) + ", \"job_shift\": " + json_number(extras.job_shift) +
         ", \"stretch\": " + json_number(best.stretch) +
         ", \"stretch_range\": " + pair(r.stretch_min, r.stretch_max) + ranges_json(r, ", ", ": ", "_range") +
         ", \"baseline_degree\": " + std::to_string(r.baseline_degree) +
         ", \"independent_points\": " + json_number(r.independent_points) +
         ", \"centre\": " + json_number(r.centre()) +
         ", \"centre_shift\": " + json_number(best.centre_shift) +
         ", \"centre_shift_error\": " + json_number(best.centre_shift_error) +
         ", \"verdict_text\": " + json_string(extras.verdict_text) + "}";
}

}  // namespace app
