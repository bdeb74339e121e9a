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
#include "guarded_call.h"

namespace {

// The arrays of a quantification, kept in ctx until the next one.
void keep_arrays(ftsd_context* ctx, const fit::QuantifyResult& q) {
  ctx->quantify_amounts = q.fit.amounts;
  ctx->quantify_errors = q.fit.amount_errors;
  ctx->quantify_detected.assign(q.fit.amounts.size(), 0);
  for (std::size_t j = 0; j < q.fit.detected.size() && j < q.fit.amounts.size(); ++j)
    ctx->quantify_detected[j] = q.fit.detected[j] ? 1 : 0;
  ctx->quantify_x = q.x;
  ctx->quantify_measured = q.measured;
  ctx->quantify_fitted = q.fitted;
  ctx->quantify_residual = q.residual;
  ctx->quantify_shares.clear();
  for (const auto& share : q.shares)
    ctx->quantify_shares.insert(ctx->quantify_shares.end(), share.begin(), share.end());
}

// How warnings name reference j: as the command line numbers them.
std::string reference_name(int32_t j) { return "reference " + std::to_string(j + 1); }

}  // namespace

extern "C" {

ftsd_status ftsd_quantify(ftsd_context* ctx, const ftsd_reference* references, int32_t count,
                          const double* x, const double* y, int32_t n,
                          const ftsd_match_options* options, ftsd_quantify_result* out) {
  return capi::guarded(ctx, [&] {
    capi::require(out != nullptr, "out must not be null");
    *out = ftsd_quantify_result{};
    capi::require(references != nullptr && count >= 1, "at least one reference is needed");
    ctx->warnings.clear();
    const std::vector<double> my = capi::floored_absorbance(x, y, n, "measured", ctx->warnings);
    const fit::FitOptions fo = capi::checked_fit_options(options, x, my.empty() ? nullptr : my.data(), n);
    std::vector<capi::Ascending> refs;
    for (int32_t j = 0; j < count; ++j) {
      const ftsd_reference& r = references[j];
      const std::vector<double> ry =
          capi::floored_absorbance(r.x, r.y, r.n, reference_name(j), ctx->warnings);
      refs.push_back(capi::ascending(r.x, ry.empty() ? nullptr : ry.data(), r.n, r.spacing));
    }
    std::vector<fit::ReferenceSpectrum> spectra;
    for (const capi::Ascending& a : refs) spectra.push_back({a.x, a.y, a.spacing});
    fit::QuantifyWork work;
    const auto points = static_cast<std::size_t>(n);
    const fit::QuantifyResult q =
        fit::quantify(spectra, std::span<const double>(x, points), my, fo, work);
    for (std::size_t j = 0; j < work.references.size() && j < spectra.size(); ++j) {
      const reduce::Clamped& c = work.references[j]->clamped();
      if (c.count > 0) ctx->warnings.push_back(reference_name(static_cast<int32_t>(j)) + ": " + app::clamped_warning(c));
    }
    const fit::InstrumentFit& f = q.fit;
    keep_arrays(ctx, q);
    out->reference_count = count;
    out->amounts = ctx->quantify_amounts.data();
    out->amount_errors = ctx->quantify_errors.data();
    capi::copy_instrument_figures(f, f.baseline, f.baseline_errors, *out);
    out->baseline_degree = q.baseline_degree;
    out->model = q.model == fit::Model::linear ? FTSD_MODEL_LINEAR : FTSD_MODEL_ABSORBANCE;
    out->points = q.points;
    out->window_low = q.window_low;
    out->window_high = q.window_high;
    out->centre = q.centre();
    out->detected = ctx->quantify_detected.data();
    out->independent_points = f.independent_points;
    out->x = ctx->quantify_x.data();
    out->measured = ctx->quantify_measured.data();
    out->fitted = ctx->quantify_fitted.data();
    out->residual = ctx->quantify_residual.data();
    out->shares = ctx->quantify_shares.data();
  });
}

}  // extern "C"
