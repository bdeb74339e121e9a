// A quantification as the C interface hands it out (ftsd_quantify_result),
// for ftsd_quantify and the mixture of ftsd_identify alike.
#pragma once

#include "context.h"
#include "fit/quantify.h"
#include "ftsdegrade.h"

namespace capi {

// Fills `out` from `q`; its arrays are kept in ctx until the next
// quantification or identification on it.
void describe_quantification(ftsd_context* ctx, const fit::QuantifyResult& q, ftsd_quantify_result& out);

}  // namespace capi
