// Quantifying the references in a measured spectrum.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/files/spectrum_file.h"

#include "checked_spectrum.h"
#include "context.h"
#include "fit/quantify.h"
#include "fit_calls.h"
#include "quantification.h"
#include "guarded_call.h"

namespace {

// How warnings name reference j: as the command line numbers them.
std::string reference_name(int32_t j) { return "reference " + std::to_string(j + 1); }

}  // namespace

extern "C" {

ftsd_status ftsd_quantify(ftsd_context* ctx, const ftsd_reference* references, int32_t count,
                          const double* x, const double* y, int32_t n,
                          const ftsd_match_options* options, ftsd_quantify_result* out) {
  return capi::guarded(ctx, [&] {
    // out is checked and zeroed before all else, so a later refusal leaves no stale pointers in
    // it.
    capi::require(out != nullptr, "out must not be null");
    *out = ftsd_quantify_result{};
    capi::require(references != nullptr && count >= 1, "at least one reference is needed");
    // Cleared before the checks below, which are given the list to add to.
    ctx->warnings.clear();
    const std::vector<double> my = capi::floored_absorbance(x, y, n, "measured", ctx->warnings);
    // An empty my is passed on as null, since data() of an empty vector need not be null.
    const fit::FitOptions fo = capi::checked_fit_options(options, x, my.empty() ? nullptr : my.data(), n);
    const std::vector<capi::Ascending> refs = capi::checked_references(references, count, ctx->warnings);
    std::vector<fit::ReferenceSpectrum> spectra;
    // Built in the order of refs, so index j means the same reference in both.
    for (const capi::Ascending& a : refs) spectra.push_back({a.x, a.y, a.spacing});
    fit::QuantifyWork work;
    const auto points = static_cast<std::size_t>(n);
    const fit::QuantifyResult q =
        fit::quantify(spectra, std::span<const double>(x, points), my, fo, work);
    // The clamped counts are read from work once the fit has run; for j = 0 the warning starts
    // with "reference 1".
    for (std::size_t j = 0; j < work.references.size() && j < spectra.size(); ++j) {
      const reduce::Clamped& c = work.references[j]->clamped();
      if (c.count > 0) ctx->warnings.push_back(reference_name(static_cast<int32_t>(j)) + ": " + app::clamped_warning(c));
    }
    // Comes last because it overwrites the arrays of the previous result in ctx; a fit that throws
    // does not get this far.
    capi::describe_quantification(ctx, q, *out);
  });
}

}  // extern "C"
