#include "fit/job_shift.h"

#include "core/events.h"
#include "core/fp_guard.h"
#include "core/plan.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"

namespace fit {

double job_shift(const ApodizationFit& fit, double lo, double hi, double reference_spacing,
                 const FineReduction& prepared) {
  reduce::Settings p;
  p.resolution = fit.resolution;
  p.line_shape.apodization = fit.apodization;
  p.window_low = lo;
  p.window_high = hi;
  core::IgnoredEvents quiet;
  // The plan tests the floating-point flags: none raised before it counts.
  core::fpclear();
  const core::TransformPlan plan =
      reduce::plan_transforms(p, reference_spacing, quiet, reduce::Workspace::growing_limit);
  // The job's scale cannot stretch: its output is placed where the fit
  // places the window's centre.
  const double centre = 0.5 * (lo + hi);
  return fit.shift + fit.stretch * centre - label_error(plan, reference_spacing, prepared.offset());
}

}  // namespace fit
