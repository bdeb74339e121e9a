// The amounts of several gases in one measured spectrum: one instrument
// (resolution, apodization, shift and stretch) shared by every reference,
// one amount per reference and a baseline polynomial, in the model of
// absorbance_model.h by default or the linear form on request.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fit/absorbance_model.h"
#include "fit/fine_reduction.h"
#include "fit/fit_setup.h"
#include "fit/instrument_fit.h"

namespace fit {

// What was searched (the summary's fields: points, window_low, ...), and
// what was found.
struct QuantifyResult : SearchSummary {
  InstrumentFit fit;  // the best apodization's: amounts in the order of the references
  // Every apodization tried (code order), its residual; NaN where it failed.
  std::vector<std::int32_t> apodizations_tried;
  std::vector<double> apodization_rms;
  // The fitted points, the model there, each reference's share (its amount
  // times its reduced absorbance in the linear form; in the other, the
  // reduced mixture with that reference alone) and the residual.
  std::vector<double> x, measured, fitted, residual;
  std::vector<std::vector<double>> shares;
};

// Storage a quantification reuses: one prepared reduction per reference and
// one for the mixture.
struct QuantifyWork {
  std::vector<std::unique_ptr<FineReduction>> references;
  FineReduction mixture;
};

// Fits the references (each ascending, evenly spaced, absorbance) to the
// measured spectrum (any order, absorbance). With options.apodization -1
// every apodization is fitted and the best kept. Bad input throws
// core::ArgumentError with a sentence (references that repeat one another,
// the same points or a multiple of them, among it); so does a fit that
// fails with every apodization, with the reason.
QuantifyResult quantify(std::span<const ReferenceSpectrum> references,
                        std::span<const double> measured_x, std::span<const double> measured_y,
                        const FitOptions& options, QuantifyWork& work);

}  // namespace fit
