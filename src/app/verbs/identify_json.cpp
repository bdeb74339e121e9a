/*
 * Builds the JSON line for an identification by joining strings that are JSON text already. The
 * lists are gathered first, because one pass over the ranked candidates feeds both the candidates
 * and the skipped ones, and the last statement joins all parts in a fixed key order. The fit names
 * references by index and the report turns an index into a file name, so the two must describe the
 * same library in the same order.
 */
#include "app/verbs/identify_json.h"

#include "app/verbs/json_text.h"
#include "app/verbs/match_json.h"
#include "app/verbs/quantify_json.h"
#include "transform/apodization.h"

namespace app {

namespace {

std::string candidate_json(const fit::Candidate& c, const IdentifyReport& report) {
  // at() throws std::out_of_range for an index beyond the report's names, so a mismatched report
  // cannot print a wrong name.
  return "{\"file\": " + json_string(report.files.at(c.reference)) +
         ", \"r_squared\": " + json_number(c.r_squared) + ", \"amount\": " + json_number(c.amount) +
         ", \"amount_error\": " + json_number(c.amount_error) +
         ", \"detected\": " + json_bool(c.detected) + ", \"rms\": " + json_number(c.rms) +
         ", \"screening_r_squared\": " + json_number(c.screening_r_squared) + "}";
}

// The instrument every candidate was ranked at.
std::string ranked_at_json(const fit::IdentifyResult& r) {
  const fit::InstrumentFigures& f = r.ranked_at;
  return "{\"apodization\": " + json_string(transform::apodization_name(f.apodization)) +
         ", \"resolution\": " + json_number(f.resolution) + ", \"shift\": " + json_number(f.shift) +
         ", \"stretch\": " + json_number(f.stretch) + ", \"centre_shift\": " + json_number(f.centre_shift) +
         ", \"centre\": " + json_number(f.centre) +
         ", \"from_mixture\": " + json_bool(r.instrument_from_mixture) + "}";
}

}  // namespace

std::string identify_json(const fit::IdentifyResult& r, const IdentifyReport& report) {
  std::string candidates = "[";
  std::string skipped = "[";
  std::size_t shown = 0;
  for (const Skipped& s : report.skipped) {
    // The opening bracket alone has size 1, so a longer string already holds an element and needs
    // a comma first.
    if (skipped.size() > 1) skipped += ", ";
    skipped += "{\"file\": " + json_string(s.file) + ", \"reason\": " + json_string(s.reason) + "}";
  }
  for (const fit::Candidate& c : r.candidates) {
    // A failed candidate joins the unreadable files under "skipped" and uses up none of the
    // report's `top` places.
    if (c.failed()) {
      if (skipped.size() > 1) skipped += ", ";
      skipped += "{\"file\": " + json_string(report.files.at(c.reference)) +
                 ", \"reason\": " + json_string(c.failure) + "}";
      continue;
    }
    // The loop continues past the limit because later failures must still be listed. With top = 2
    // and candidates fitted, failed, fitted, fitted, the first and third are written, the second
    // is skipped and the fourth is left out.
    if (shown++ >= report.top) continue;
    if (candidates.size() > 1) candidates += ", ";
    candidates += candidate_json(c, report);
  }
  candidates += "]";
  skipped += "]";
  std::string identified = "null";
  if (r.identified) {
    // Searches all candidates, so the identified one is written here even when it ranks below
    // `top`.
    for (const fit::Candidate& c : r.candidates)
      if (c.reference == r.identified_reference) identified = candidate_json(c, report);
  }
  std::string present = "[";
  // k indexes both the present references and the mixture fit's arrays, which must run in the same
  // order.
  for (std::size_t k = 0; k < r.present.size(); ++k) {
    if (k > 0) present += ", ";
    const fit::InstrumentFit& f = r.mixture.fit;
    present += "{\"file\": " + json_string(report.files.at(r.present[k])) +
               ", \"amount\": " + json_number(f.amounts.at(k)) +
               ", \"amount_error\": " + json_number(f.amount_errors.at(k)) +
               ", \"detected\": " + json_bool(f.detected.at(k)) + "}";
  }
  present += "]";
  std::string mixture = "null";
  if (r.mixture_fitted) {
    QuantifyReport q;
    q.measured = report.measured;
    for (std::size_t j : r.mixture_references) q.references.push_back(report.files.at(j));
    // Newlines at the end are trimmed because the text becomes a value inside a one-line object.
    mixture = quantify_json(r.mixture, q);
    while (!mixture.empty() && mixture.back() == '\n') mixture.pop_back();
  }
  std::string notes = "[";
  for (const std::string& n : report.notes) {
    if (notes.size() > 1) notes += ", ";
    notes += json_string(n);
  }
  notes += "]";
  // Failed candidates count once in "library", through files, although they are listed as skipped.
  return "{\"measured\": " + json_string(report.measured) +
         ", \"library\": " + std::to_string(report.files.size() + report.skipped.size()) +
         ", \"instrument_reference\": " + json_string(report.files.at(r.instrument_reference)) +
         ", \"references_matched\": " + std::to_string(r.references_matched) +
         ", \"instrument\": " + match_json(r.instrument, MatchJsonExtras{}) +
         ", \"ranked_at\": " + ranked_at_json(r) + ", \"candidates\": " + candidates + ", \"identified\": " + identified +
         ", \"present\": " + present + ", \"mixture\": " + mixture +
         ", \"explained\": " + json_bool(!r.present.empty()) +
         ", \"identified_r_squared\": " + json_number(fit::identified_r_squared) +
         ", \"skipped\": " + skipped + ", \"notes\": " + notes + "}\n";
}

}  // namespace app
