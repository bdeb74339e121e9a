/*
 * Turns a finished fit into the C result structure. The vectors of the fit are first copied into
 * the context, and the structure then receives bare pointers into those copies. The pointers
 * therefore outlast the fit result, and filling the context must come before any of them is taken.
 */
#include "quantification.h"

#include "fit_calls.h"

namespace capi {

namespace {

// The arrays of a quantification, kept in ctx until the next one.
void keep_arrays(ftsd_context* ctx, const fit::QuantifyResult& q) {
  ctx->quantify_amounts = q.fit.amounts;
  ctx->quantify_errors = q.fit.amount_errors;
  // Sized by the amounts, so a shorter detected list leaves the remaining flags at 0.
  ctx->quantify_detected.assign(q.fit.amounts.size(), 0);
  for (std::size_t j = 0; j < q.fit.detected.size() && j < q.fit.amounts.size(); ++j)
    ctx->quantify_detected[j] = q.fit.detected[j] ? 1 : 0;
  ctx->quantify_x = q.x;
  ctx->quantify_measured = q.measured;
  ctx->quantify_fitted = q.fitted;
  ctx->quantify_residual = q.residual;
  ctx->quantify_shares.clear();
  // Laid end to end: two shares of 3 points give 6 values, the second starting at index 3.
  for (const auto& share : q.shares)
    ctx->quantify_shares.insert(ctx->quantify_shares.end(), share.begin(), share.end());
}

}  // namespace

void describe_quantification(ftsd_context* ctx, const fit::QuantifyResult& q, ftsd_quantify_result& out) {
  const fit::InstrumentFit& f = q.fit;
  keep_arrays(ctx, q);
  out.reference_count = static_cast<int32_t>(f.amounts.size());
  out.amounts = ctx->quantify_amounts.data();
  out.amount_errors = ctx->quantify_errors.data();
  copy_instrument_figures(f, f.baseline, f.baseline_errors, out);
  out.baseline_degree = q.baseline_degree;
  out.model = q.model == fit::Model::linear ? FTSD_MODEL_LINEAR : FTSD_MODEL_ABSORBANCE;
  out.points = q.points;
  out.window_low = q.window_low;
  out.window_high = q.window_high;
  out.centre = q.centre();
  out.detected = ctx->quantify_detected.data();
  out.independent_points = f.independent_points;
  copy_added_ranges(q, out);
  out.x = ctx->quantify_x.data();
  out.measured = ctx->quantify_measured.data();
  out.fitted = ctx->quantify_fitted.data();
  out.residual = ctx->quantify_residual.data();
  out.shares = ctx->quantify_shares.data();
}

}  // namespace capi
