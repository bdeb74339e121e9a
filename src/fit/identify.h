// What a measured spectrum holds, among the references of a library, seen
// through the measurement's own instrument:
//
// 1. Screening. Every reference is reduced at a nominal instrument (the
//    geometric middle of the resolutions searched, the apodization asked
//    for or Norton-Beer medium, no shift) and fitted with an amount and the
//    baseline.
// 2. The instrument. The best screened reference is matched in full (every
//    apodization, resolution, shift and stretch, in the model asked for,
//    the apodizations spread over the threads). When it explains less than
//    identified_r_squared, the next screened ones may be matched as well,
//    up to instrument_candidates, and the best match gives the instrument.
//    One instrument records one spectrum: every candidate shares it.
// 3. The ranking. Every reference is reduced with that instrument and
//    fitted with an amount and the baseline in the linear form (the
//    instrument's points, honest uncertainties as every fit counts them).
//    Forward selection over the best ranked then chooses the mixture: the
//    reference that lowers the residual most is added while it is
//    detected, every amount stays positive, and the residual falls by more
//    than the noise and the misfit allow (n_eff ln(SS before / SS after)
//    above distinct_mixtures).
// 4. A mixture's instrument. When no one reference explains the
//    measurement, the instrument is found again by quantify with the
//    mixture chosen (each apodization asked for, one a thread, the
//    resolution near the one found), and step 3 is made again at it.
// 5. The amounts. The set chosen is fitted by quantify in the model asked
//    for, the apodization held and the resolution, shift and stretch
//    refined near the instrument; a member it does not detect is dropped
//    and the rest fitted again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/absorbance_model.h"
#include "fit/fit_setup.h"
#include "fit/kept_reductions.h"
#include "fit/match.h"
#include "fit/quantify.h"

namespace fit {

// A single reference explains the measurement when its fit reaches this R^2:
// real measured spectra reach 0.89 to 0.98 against their own molecule's
// reference and at most 0.78 against another's; molecules absent from the
// references at most 0.67.
inline constexpr double identified_r_squared = 0.85;
// The set of references found explains the measurement only when their fit
// together reaches the same; below it nothing is reported present.
inline constexpr double explained_r_squared = identified_r_squared;
// A reference joins the mixture when the likelihood-ratio (Akaike)
// difference it makes, n_eff ln(SS before / SS after), exceeds this: as
// match asks of one apodization over another.
inline constexpr double distinct_mixtures = distinct_apodizations;
// Norton-Beer medium: the nominal apodization of the screening, between the
// gentle and the strong ones.
inline constexpr std::int32_t screening_apodization = 5;

struct IdentifyOptions {
  FitOptions fit;  // the instrument searched, the window, baseline and model, as match's
  std::int32_t threads = 1;                // threads to use, 1 or more
  std::int32_t instrument_candidates = 1;  // screened references matched in full at most
  std::int32_t considered = 12;            // best ranked references the mixture may take
  std::int32_t most_present = 6;           // references in the mixture at most
  // Reductions kept from earlier searches, consulted before the screening's
  // and the ranking's reductions and given those made; none: nullptr.
  KeptReductions* kept = nullptr;
};

// One reference at the measurement's instrument: its fit in the linear form
// (amount times its reduction plus the baseline) over the instrument's
// points. A reference that cannot be fitted (it misses the window, is flat
// there) says why; its figures are NaN.
struct Candidate {
  std::size_t reference = 0;  // index into the library
  double screening_r_squared = 0.0;
  double r_squared = 0.0;
  double rms = 0.0;
  double amount = 0.0;
  double amount_error = 0.0;
  bool detected = false;
  std::string failure;
  bool failed() const { return !failure.empty(); }
};

struct IdentifyResult {
  // The match that found the instrument, and the reference it was made with.
  MatchResult instrument;
  std::size_t instrument_reference = 0;
  std::int32_t references_matched = 0;  // screened references matched in full
  // The instrument every candidate was ranked at: the match's, or the
  // mixture's when no one reference explains the measurement.
  InstrumentFigures ranked_at;
  bool instrument_from_mixture = false;
  // Every reference, the best first (those that failed last, in library order).
  std::vector<Candidate> candidates;
  // The reference that explains the measurement alone (index into the
  // library), or none.
  bool identified = false;
  std::size_t identified_reference = 0;
  // The references that together explain it (library indices, in the order
  // of `mixture`'s amounts) and their fit; empty when none does.
  std::vector<std::size_t> present;
  // The mixture chosen and its fit (its references in the order of its
  // amounts): those present, or, when together they explain too little
  // (present empty), those tried.
  std::vector<std::size_t> mixture_references;
  QuantifyResult mixture;
  bool mixture_fitted = false;
  std::int32_t reductions = 0;
  // The fitted instrument of `instrument` (its best apodization's fit).
  const ApodizationFit& found() const { return instrument.fits[instrument.best]; }
};

// Identifies the measured spectrum (wavenumbers in any order, absorbance)
// among the library's references (each ascending, evenly spaced,
// absorbance). An empty library, a measured spectrum no reference can be
// fitted to or an instrument that cannot be found throws
// core::ArgumentError with a sentence.
IdentifyResult identify(std::span<const ReferenceSpectrum> library,
                        std::span<const double> measured_x, std::span<const double> measured_y,
                        const IdentifyOptions& options);

}  // namespace fit
