#include "fit/fine_reduction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/events.h"
#include "core/fp_guard.h"
#include "core/spectrum.h"
#include "reduce/grid.h"
#include "reduce/needed_part.h"
#include "reduce/reduce.h"
#include "reduce/transmittance.h"
#include "reduce/workspace.h"
#include "transform/apodization.h"
#include "transform/convolve.h"
#include "transform/field_of_view.h"
#include "transform/line_shape_model.h"
#include "reduce/labels.h"

namespace fit {

double output_spacing_for(double spacing, double resolution) {
  return std::min(spacing / points_per_measured_step, resolution / points_per_resolution);
}

FineReduction::FineReduction() : twiddles_(std::make_unique<transform::FftTwiddles>()) {}

void FineReduction::prepare(std::span<const double> x, std::span<const double> y, double spacing,
                            double lo, double hi, double finest_spacing, double field_of_view) {
  reductions_ = 0;
  const std::size_t n = std::min(x.size(), y.size());
  // The reference as given is kept for refocus(); the reduction works on a
  // copy, which it changes in place (clamped, turned into transmittance).
  if (x.data() != reference_x_.data()) {
    reference_x_.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    reference_y_.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::vector<double> work_x(reference_x_);
  std::vector<double> work_y(reference_y_);
  core::Spectrum s;
  s.x = work_x;
  s.y = work_y;
  s.npts = static_cast<std::int32_t>(n);
  s.spacing = spacing;

  // The plan of a reduction whose requested output spacing (half the
  // resolution) is the finest spacing: the backward length follows from it,
  // the forward one from the reference's spacing and the window.
  reduce::Settings p;
  p.resolution = 2.0 * finest_spacing;
  p.window_low = lo;
  p.window_high = hi;
  core::fpclear();
  clamped_ = reduce::keep_needed_part(s, lo, hi);
  reduce::to_transmittance(p, s);
  core::IgnoredEvents quiet;
  // Storage follows the plan: no limit but the engine's own.
  plan_ = reduce::plan_transforms(p, spacing, quiet, reduce::Workspace::growing_limit);

  const auto nfwd = static_cast<std::size_t>(plan_.forward_points);
  const auto nbwd = static_cast<std::size_t>(plan_.backward_points);
  work_.resize(std::max(nfwd, nbwd));
  xout_.resize(nbwd);
  yout_.resize(nbwd);
  offset_ = reduce::lay_grid(s, plan_, work_);
  reference_spacing_ = spacing;
  band_lo_ = lo;
  band_hi_ = hi;
  finest_spacing_ = finest_spacing;
  field_of_view_ = field_of_view;
  if (field_of_view != 0.0) {
    transform::spread_by_field_of_view(
        field_of_view, reduce::first_value_wavenumber(plan_, spacing, offset_),
        plan_.forward_spacing, std::span<std::complex<double>>(work_).first(nfwd));
    core::fpcheck();
  }
  transform::fft(work_.data(), plan_.forward_log2, plan_.forward_points, +1, *twiddles_);
  forward_.assign(work_.begin(), work_.begin() + static_cast<std::ptrdiff_t>(nfwd));
  core::fpcheck();
}

void FineReduction::refocus(double field_of_view) {
  if (field_of_view == field_of_view_ || forward_.empty()) return;
  const std::int32_t made = reductions_;
  prepare(reference_x_, reference_y_, reference_spacing_, band_lo_, band_hi_, finest_spacing_,
          field_of_view);
  reductions_ = made;
}

UniformGrid FineReduction::reduce(double resolution, std::int32_t apodization, double spacing_limit,
                                  double lo, double hi) {
  transform::LineShapeModel model;
  model.apodization = apodization;
  return reduce(resolution, model, spacing_limit, lo, hi);
}

UniformGrid FineReduction::reduce(double resolution, const transform::LineShapeModel& model,
                                  double spacing_limit, double lo, double hi) {
  if (transform::apodization_of(model.apodization) == nullptr || forward_.empty()) return {};
  // The backward length: halved from the plan's while the spacing stays
  // within the limit. The band stays, so every length samples the same
  // reduced spectrum.
  core::TransformPlan plan = plan_;
  while (plan.backward_log2 > 3 && 2.0 * plan.backward_spacing <= spacing_limit) {
    plan.backward_points /= 2;
    plan.backward_log2 -= 1;
    plan.backward_spacing =
        (plan.band_high - plan.band_low) / static_cast<double>(plan.backward_points);
  }
  std::copy(forward_.begin(), forward_.end(), work_.begin());
  core::fpclear();
  transform::convolve_transformed(1.0 / resolution, 0.0, model, plan, work_, *twiddles_, xout_,
                                  yout_);
  core::fpcheck();
  ++reductions_;

  // Output point i lies at band_low + i * backward_spacing - offset; keep lo .. hi with
  // two points to spare on each side for the cubic.
  const auto count = static_cast<std::int64_t>(plan.backward_points);
  const double x0 = plan.band_low - offset_ - label_error(plan_, reference_spacing_, offset_);
  const auto first = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::floor((lo - x0) / plan.backward_spacing)) - 2, 0, count - 1);
  const auto last = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::ceil((hi - x0) / plan.backward_spacing)) + 2, first,
      count - 1);
  double* y = yout_.data();
  for (std::int64_t i = first; i <= last; ++i) {
    const double t = y[i];
    if (!(t > 0.0)) return {};
    y[i] = -std::log10(t);
  }
  core::fpcheck();
  UniformGrid g;
  g.x0 = x0 + static_cast<double>(first) * plan.backward_spacing;
  g.step = plan.backward_spacing;
  g.y = std::span<const double>(y + first, static_cast<std::size_t>(last - first + 1));
  return g;
}

void reduce_at(std::span<const double> x, std::span<const double> y, double spacing,
               double resolution, std::int32_t apodization, double shift,
               std::span<const double> at, std::span<double> out, FineReduction& work) {
  transform::LineShapeModel model;
  model.apodization = apodization;
  reduce_at(x, y, spacing, resolution, model, shift, at, out, work);
}

void reduce_at(std::span<const double> x, std::span<const double> y, double spacing,
               double resolution, const transform::LineShapeModel& model, double shift,
               std::span<const double> at, std::span<double> out, FineReduction& work) {
  if (at.empty()) return;
  const auto [lo_it, hi_it] = std::minmax_element(at.begin(), at.end());
  const double lo = *lo_it - shift;
  const double hi = *hi_it - shift;
  // Closest neighbours of the points asked for set the fineness.
  std::vector<double> sorted(at.begin(), at.end());
  std::sort(sorted.begin(), sorted.end());
  double gap = resolution;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] > sorted[i - 1]) gap = std::min(gap, sorted[i] - sorted[i - 1]);
  }
  const double h = output_spacing_for(gap, resolution);
  // The band reaches well beyond the points: the ends of the band wrap
  // around in the transform, and their trace must not reach the points.
  // The field of view's box reaches above each point by up to its width.
  const double margin =
      reduce::needed_margin(resolution) + hi * transform::field_of_view_spread(model.field_of_view);
  work.prepare(x, y, spacing, lo - margin, hi + margin, h, model.field_of_view);
  const UniformGrid g = work.reduce(resolution, model, h, lo, hi);
  if (g.y.empty()) {
    throw core::RangeError(core::RangeError::What::transmittance, lo, 0.0);
  }
  for (std::size_t i = 0; i < at.size() && i < out.size(); ++i) {
    const double xi = at[i] - shift;
    if (!interpolable(g, xi)) {
      throw core::ArgumentError("Wavenumber " + std::to_string(at[i]) +
                                " cm-1 lies outside the reduced band");
    }
    out[i] = interpolate(g, xi).value;
  }
}

}  // namespace fit
