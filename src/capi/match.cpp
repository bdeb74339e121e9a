// Finding the settings that make a reference match a measured spectrum, and
// the reduction evaluated at wavenumbers of the caller's choice.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/files/spectrum_file.h"
#include "core/errors.h"

#include "checked_settings.h"
#include "checked_spectrum.h"
#include "context.h"
#include "fit/fine_reduction.h"
#include "fit/job_shift.h"
#include "fit/match.h"
#include "reduce/needed_part.h"
#include "fit_calls.h"
#include "guarded_call.h"

namespace {

using capi::require;

// ftsd_match casts the fit's grade straight to the header's number, so a grade added or moved on
// one side only has to stop the build.
static_assert(static_cast<int>(fit::Grade::none) == FTSD_GRADE_NONE &&
                  static_cast<int>(fit::Grade::weak) == FTSD_GRADE_WEAK &&
                  static_cast<int>(fit::Grade::partial) == FTSD_GRADE_PARTIAL &&
                  static_cast<int>(fit::Grade::close) == FTSD_GRADE_CLOSE &&
                  static_cast<int>(fit::Grade::full) == FTSD_GRADE_FULL,
              "the header's grades are the fit's, in order");

// A checked copy's data, or null for the checks to refuse when the caller
// gave none.
const double* data_of(const std::vector<double>& v) { return v.empty() ? nullptr : v.data(); }

// Transmittances y[0..n-1] at x as absorbance for the reduction at chosen
// wavenumbers. Only those in lo..hi (cm-1) are reduced, the others taken as
// transmittance 1 (reduce/needed_part.h); those below `floor` (above 0) are
// taken as the floor, as the command line takes a file's, with one warning;
// with no floor (0) one at or below zero has no absorbance. Null pointers
// or n below 1 give an empty copy (the caller's checks refuse them).
std::vector<double> floored_transmittance(const double* x, const double* y, std::int32_t n, double floor,
                                          double lo, double hi, std::vector<std::string>& warnings) {
  if (x == nullptr || y == nullptr || n < 1) return {};
  std::vector<double> a(y, y + n);
  reduce::Floored floored;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Runs before the range test, so a value that is not finite is refused even at a point that
    // will not be reduced.
    require(std::isfinite(a[i]) && std::isfinite(x[i]), "x and y must be finite");
    // Points out of range stay in the copy as absorbance 0, which is transmittance 1. Dropping
    // them would break the match between a and x, index by index.
    if (!(x[i] >= lo && x[i] <= hi)) {
      a[i] = 0.0;
      continue;
    }
    // With a floor of 0.001, a transmittance of -0.02 becomes 0.001 and so absorbance 3. The first
    // floored point sets both ends of the reported range and later ones widen it, which works for
    // rising and falling x alike.
    if (floor > 0.0 && !(a[i] >= floor)) {
      a[i] = floor;
      if (floored.count == 0) floored.low = floored.high = x[i];
      floored.low = std::min(floored.low, x[i]);
      floored.high = std::max(floored.high, x[i]);
      ++floored.count;
    }
    // Reached with a value at or below zero only when there is no floor, since a floored value is
    // positive.
    if (!(a[i] > 0.0)) throw core::RangeError(core::RangeError::What::transmittance, x[i], 0.0);
    a[i] = -std::log10(a[i]);
  }
  if (floored.count > 0) warnings.push_back(app::floor_warning(floored, floor, app::FlooredPoints::input));
  return a;
}

// Made on first use and then kept in ctx, so reductions and matches work on the same object; two
// calls with one ctx must not run at the same time.
fit::FineReduction& fine_of(ftsd_context* ctx) {
  if (!ctx->fine) ctx->fine = std::make_unique<fit::FineReduction>();
  return *ctx->fine;
}

// The apodization fits of a match as the C structures give them; their failure
// texts are kept in ctx.
void keep_fits(ftsd_context* ctx, const fit::MatchResult& r) {
  ctx->match_windows.clear();
  ctx->match_failures.clear();
  // Filled completely before the loop below takes c_str(), because a growing vector would move the
  // strings the windows point to.
  for (const fit::ApodizationFit& w : r.fits) ctx->match_failures.push_back(w.failure);
  for (std::size_t i = 0; i < r.fits.size(); ++i) {
    const fit::ApodizationFit& w = r.fits[i];
    ftsd_match_window c{};
    capi::copy_instrument_figures(w, w.baseline_coefficients, w.baseline_errors, c);
    c.scale = w.scale;
    c.baseline = w.baseline;
    c.scale_error = w.scale_error;
    c.baseline_error = w.baseline_error;
    c.resolution_step = w.resolution_step;
    c.failure = w.failed() ? ctx->match_failures[i].c_str() : nullptr;
    ctx->match_windows.push_back(c);
  }
}

}  // namespace

extern "C" {

// Converts the spectrum to absorbance, puts it in ascending order, scales it if asked and reduces
// it at the m wavenumbers. The results go straight into the caller's `out`, which is not cleared
// first: a call refused by the checks leaves it as it was.
ftsd_status ftsd_reduce_at(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                           double spacing, const ftsd_settings* settings, const double* at,
                           int32_t m, double* out) {
  return capi::guarded(ctx, [&] {
    require(settings != nullptr && at != nullptr && out != nullptr,
            "settings, at and out must not be null");
    require(m >= 1, "m must be at least 1");
    ctx->warnings.clear();
    const capi::ReductionSettings checked = capi::checked_settings(*settings);
    const reduce::Settings& p = checked.engine;
    require(capi::all_finite(at, m), "at must be finite");
    // Needs the two checks above: with m = 0 there would be no element to point at, and a NaN
    // would upset the comparisons. The wavenumbers of `at` themselves may come in any order.
    const auto [lowest, highest] = std::minmax_element(at, at + m);
    // How far beyond the wanted wavenumbers the spectrum still matters: the resolution's margin,
    // the shift in either direction, and the field of view's spread, taken at the highest
    // wavenumber because it grows in proportion. With `at` from 1000 to 1100 and a reach of 30,
    // points from 970 to 1130 are converted.
    const double reach = reduce::needed_margin(p.resolution) + std::fabs(p.shift) +
                         *highest * transform::field_of_view_spread(p.line_shape.field_of_view);
    // Absorbance input is copied as it is. A null y or an n below 1 gives an empty copy, which
    // data_of turns into null for capi::ascending to refuse.
    const std::vector<double> absorbance =
        checked.transmittance
            ? floored_transmittance(x, y, n, p.min_transmittance, *lowest - reach, *highest + reach, ctx->warnings)
            : std::vector<double>(y, y + (y != nullptr && n > 0 ? n : 0));
    capi::Ascending a = capi::ascending(x, data_of(absorbance), n, spacing);
    for (std::int32_t i = 0; i < m; ++i) {
      // front() and back() are the lowest and highest wavenumber only because the copy is
      // ascending, whichever way the caller's x runs.
      require(at[i] >= a.x.front() && at[i] <= a.x.back(),
              "every wavenumber of at must lie inside the spectrum's range");
    }
    // Both factors act on the absorbance before the reduction: 2 and 1.5 turn 0.4 into 1.2.
    if (p.scale_absorbance) {
      const double factor = p.scale_factor2 * p.scale_factor1;
      for (double& v : a.y) v *= factor;
    }
    fit::reduce_at(a.x, a.y, a.spacing, p.resolution, p.line_shape, p.shift,
                   std::span<const double>(at, static_cast<std::size_t>(m)),
                   std::span<double>(out, static_cast<std::size_t>(m)), fine_of(ctx));
    if (fine_of(ctx).clamped().count > 0) ctx->warnings.push_back(app::clamped_warning(fine_of(ctx).clamped()));
  });
}

// Members not named below stay 0, among them the window, the resolution limits, the shift's ends
// and the line-shape ranges. grown_options starts from these values too, so a member that an older
// caller's structure lacks takes its default from here.
void ftsd_match_options_init(ftsd_match_options* o) {
  if (o == nullptr) return;
  *o = ftsd_match_options{};
  // grown_options reads this first to tell which layout the caller was built with; without it the
  // options are refused.
  o->size = sizeof(ftsd_match_options);
  o->apodization = -1;
  o->max_shift = 0.0;
  o->fit_shift = 1;
  o->fit_scale = 1;
  o->fit_baseline = 1;
  o->fit_stretch = 1;
  o->stretch_min = -fit::default_stretch;
  o->stretch_max = fit::default_stretch;
  o->baseline_degree = fit::default_baseline_degree;
  o->model = FTSD_MODEL_ABSORBANCE;
}

// Floors both spectra, checks the options and the measured points, and fits the reference to them.
// The reference is put in ascending order, while the measured x goes to the fit in the caller's
// order. out->windows points into ctx, where the next match replaces it.
ftsd_status ftsd_match(ftsd_context* ctx, const double* ref_x, const double* ref_y, int32_t ref_n,
                       double ref_spacing, const double* x, const double* y, int32_t n,
                       const ftsd_match_options* options, ftsd_match_result* out) {
  return capi::guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_match_result{};
    ctx->warnings.clear();
    const std::vector<double> ry = capi::floored_absorbance(ref_x, ref_y, ref_n, "reference", ctx->warnings);
    const std::vector<double> my = capi::floored_absorbance(x, y, n, "measured", ctx->warnings);
    // Has to precede the cast of n below: it refuses n under 2, and a negative n would become a
    // huge count.
    const fit::FitOptions mo = capi::checked_fit_options(options, x, data_of(my), n);
    const capi::Ascending ref = capi::ascending(ref_x, data_of(ry), ref_n, ref_spacing);
    fit::FineReduction& work = fine_of(ctx);
    const auto count = static_cast<std::size_t>(n);
    const fit::MatchResult r =
        fit::match(ref.x, ref.y, ref.spacing, std::span<const double>(x, count), my, mo, work);
    // Read before job_shift is handed the same work object further down.
    if (work.clamped().count > 0) ctx->warnings.push_back("reference: " + app::clamped_warning(work.clamped()));
    keep_fits(ctx, r);
    // Taken after keep_fits, which refills the vector and may move its storage.
    out->windows = ctx->match_windows.data();
    out->window_count = static_cast<int32_t>(ctx->match_windows.size());
    out->best = static_cast<int32_t>(r.best);
    out->runner_up = static_cast<int32_t>(r.runner_up);
    out->verdict = r.verdict == fit::Verdict::clear       ? FTSD_MATCH_CLEAR
                   : r.verdict == fit::Verdict::ambiguous ? FTSD_MATCH_AMBIGUOUS
                                                          : FTSD_MATCH_POOR;
    // best is an index into r.fits, which keep_fits copied in the same order, so it also picks the
    // right entry of out->windows.
    out->grade = static_cast<int32_t>(fit::grade_of(r.fits[r.best].r_squared));
    out->evidence = r.evidence;
    out->points = r.points;
    out->window_low = r.window_low;
    out->window_high = r.window_high;
    out->measured_spacing = r.measured_spacing;
    out->resolution_min = r.resolution_min;
    out->resolution_max = r.resolution_max;
    out->max_shift = r.max_shift;
    out->reductions = r.reductions;
    // Works from the best fit alone, over the window actually searched and with the spacing of the
    // checked reference, not the caller's ref_spacing, which may be 0.
    out->job_shift =
        fit::job_shift(r.fits[r.best], r.window_low, r.window_high, ref.spacing, work);
    out->stretch_min = r.stretch_min;
    out->stretch_max = r.stretch_max;
    out->baseline_degree = r.baseline_degree;
    out->independent_points = r.independent_points;
    out->centre = r.centre();
    capi::copy_added_ranges(r, *out);
  });
}

}  // extern "C"
