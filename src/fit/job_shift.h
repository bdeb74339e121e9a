// The shift a parameter-file job needs to reproduce a fitted reduction.
#pragma once

#include "fit/fine_reduction.h"
#include "fit/match.h"

namespace fit {

// The shift (cm-1) for a job reducing the prepared reference with the
// settings of `fit` over the window lo..hi (cm-1): the fitted shift less
// how far that job's output wavenumbers lie above where its values belong,
// so that the job's output lies where the fit placed the reduction. A job
// has no stretch: with one, the output lies right at the window's centre.
double job_shift(const ApodizationFit& fit, double lo, double hi, double reference_spacing,
                 const FineReduction& prepared);

}  // namespace fit
