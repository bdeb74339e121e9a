#include "fit/apodization_search.h"

#include <string>

#include "core/errors.h"
#include "transform/apodization.h"

namespace fit {

ApodizationSearch search_apodizations(std::span<FineReduction* const> prepared,
                                      std::span<const ReferenceSpectrum> references,
                                      const FitSetup& setup, const FitOptions& options,
                                      FineReduction& mixture) {
  const bool every = options.apodization < 0;
  const std::int32_t first = every ? 0 : options.apodization;
  const std::int32_t last = every ? transform::apodization_count - 1 : options.apodization;
  ApodizationSearch search;
  for (std::int32_t a = first; a <= last; ++a) {
    search.fits.push_back(
        fit_instrument(prepared, setup.points, setup.ranges, setup.need_lo, setup.need_hi, a));
  }
  for (const FineReduction* r : prepared) search.reductions += r->reductions();
  if (options.model == Model::absorbance) {
    CommonGrid grid(references);
    for (InstrumentFit& f : search.fits) {
      refine_in_absorbance(grid, setup.points, setup.ranges, setup.band_lo, setup.band_hi,
                           setup.finest_spacing, setup.need_lo, setup.need_hi, f, mixture);
      search.reductions += mixture.reductions();
    }
  }
  if (best_fit(search.fits) == search.fits.size()) {
    std::string why = "No window could be fitted:";
    for (const InstrumentFit& f : search.fits) {
      why.append(" ").append(transform::apodization_name(f.apodization)).append(": ");
      why.append(f.failure).append(";");
    }
    why.back() = '.';
    throw core::ArgumentError(why);
  }
  return search;
}

std::size_t best_fit(std::span<const InstrumentFit> fits) {
  std::size_t best = fits.size();
  for (std::size_t i = 0; i < fits.size(); ++i) {
    if (fits[i].failed()) continue;
    if (best == fits.size() || fits[i].rms < fits[best].rms) best = i;
  }
  return best;
}

}  // namespace fit
