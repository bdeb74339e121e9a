// The apodizations tried by every fit (match and quantify alike): each one
// fitted in the linear form and, for the absorbance model, refined in that
// model, before any is ranked, so that each competes in the model fitted.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fit/absorbance_model.h"
#include "fit/fine_reduction.h"
#include "fit/fit_setup.h"
#include "fit/instrument_fit.h"

namespace fit {

struct ApodizationSearch {
  std::vector<InstrumentFit> fits;  // one per apodization tried, in code order
  std::int32_t reductions = 0;      // backward transforms made
};

// Fits the instrument with options.apodization (every one when -1) to the
// setup's points: `prepared` holds the references prepared over the setup's
// band, `references` the same as given (for the absorbance model), `mixture`
// the storage of its trial mixtures. When no apodization could be fitted,
// throws core::ArgumentError naming each one's reason.
ApodizationSearch search_apodizations(std::span<FineReduction* const> prepared,
                                      std::span<const ReferenceSpectrum> references,
                                      const FitSetup& setup, const FitOptions& options,
                                      FineReduction& mixture);

// The index of the fit with the smallest residual among those that did not
// fail; fits.size() when every one failed.
std::size_t best_fit(std::span<const InstrumentFit> fits);

}  // namespace fit
