// Identifying a measured spectrum among a library's references.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/files/spectrum_file.h"

#include "checked_spectrum.h"
#include "context.h"
#include "fit/identify.h"
#include "fit_calls.h"
#include "guarded_call.h"
#include "quantification.h"

namespace {

// Narrows each index to the 32-bit integers that the C arrays hold, keeping the order.
std::vector<int32_t> indices(const std::vector<std::size_t>& v) {
  return std::vector<int32_t>(v.begin(), v.end());
}

}  // namespace

extern "C" {

// The measured spectrum is floored and checked first, then the references, and fit::identify does
// the ranking. The results are copied into arrays of ctx and `out` only points at them, so the
// next identification with the same ctx replaces what an earlier result shows.
ftsd_status ftsd_identify(ftsd_context* ctx, const ftsd_reference* references, int32_t count,
                          const double* x, const double* y, int32_t n,
                          const ftsd_match_options* options, int32_t threads,
                          ftsd_identify_result* out) {
  return capi::guarded(ctx, [&] {
    // Checked before anything else because the next line writes through it; a failure further on
    // then leaves a zeroed result, not figures from an earlier call.
    capi::require(out != nullptr, "out must not be null");
    *out = ftsd_identify_result{};
    capi::require(threads >= 0, "threads must be 0 (every core) or more");
    capi::require(references != nullptr && count >= 1, "at least one reference is needed");
    // Cleared ahead of both flooring steps, which append to the same list: the measured spectrum's
    // line comes first, then those of the references.
    ctx->warnings.clear();
    const std::vector<double> my = capi::floored_absorbance(x, y, n, "measured", ctx->warnings);
    // An empty copy is passed on as null so that the check refuses it: n = 0 ends as "x and y must
    // not be null". Once this returns, n is at least 2, and the cast to size_t below cannot wrap.
    const fit::FitOptions fo = capi::checked_fit_options(options, x, my.empty() ? nullptr : my.data(), n);
    const std::vector<capi::Ascending> refs = capi::checked_references(references, count, ctx->warnings);
    std::vector<fit::ReferenceSpectrum> library;
    for (const capi::Ascending& a : refs) library.push_back({a.x, a.y, a.spacing});
    fit::IdentifyOptions io;
    io.fit = fo;
    io.threads = threads;
    const fit::IdentifyResult r =
        fit::identify(library, std::span<const double>(x, static_cast<std::size_t>(n)), my, io);

    ctx->identify_failures.clear();
    // All texts are stored before a pointer to one is taken. Growing the vector moves its strings,
    // and a short string keeps its characters inside itself, so pointers taken along the way could
    // dangle.
    for (const fit::Candidate& c : r.candidates) ctx->identify_failures.push_back(c.failure);
    ctx->identify_candidates.clear();
    for (std::size_t k = 0; k < r.candidates.size(); ++k) {
      const fit::Candidate& c = r.candidates[k];
      ftsd_identify_candidate o{};
      o.reference = static_cast<int32_t>(c.reference);
      o.r_squared = c.r_squared;
      o.amount = c.amount;
      o.amount_error = c.amount_error;
      o.detected = c.detected ? 1 : 0;
      o.rms = c.rms;
      o.screening_r_squared = c.screening_r_squared;
      o.failure = c.failed() ? ctx->identify_failures[k].c_str() : nullptr;
      ctx->identify_candidates.push_back(o);
    }
    ctx->identify_present = indices(r.present);
    ctx->identify_mixture = indices(r.mixture_references);
    // The data pointers are taken only now that the arrays are full, since a later push_back could
    // move them.
    out->candidate_count = static_cast<int32_t>(ctx->identify_candidates.size());
    out->candidates = ctx->identify_candidates.data();
    // -1 stands for no reference identified, because 0 is a valid index.
    out->identified = r.identified ? static_cast<int32_t>(r.identified_reference) : -1;
    out->present_count = static_cast<int32_t>(ctx->identify_present.size());
    out->present = ctx->identify_present.data();
    out->explained = r.present.empty() ? 0 : 1;
    out->instrument_reference = static_cast<int32_t>(r.instrument_reference);
    out->references_matched = r.references_matched;
    out->instrument_from_mixture = r.instrument_from_mixture ? 1 : 0;
    out->apodization = r.ranked_at.apodization;
    out->resolution = r.ranked_at.resolution;
    out->shift = r.ranked_at.shift;
    out->stretch = r.ranked_at.stretch;
    out->centre_shift = r.ranked_at.centre_shift;
    out->centre = r.ranked_at.centre;
    out->mixture_fitted = r.mixture_fitted ? 1 : 0;
    out->mixture_count = static_cast<int32_t>(ctx->identify_mixture.size());
    out->mixture_references = ctx->identify_mixture.data();
    // Without a fitted mixture, out->mixture keeps the zeros set at the start, so a caller looks
    // at mixture_fitted first.
    if (r.mixture_fitted) capi::describe_quantification(ctx, r.mixture, out->mixture);
  });
}

}  // extern "C"
