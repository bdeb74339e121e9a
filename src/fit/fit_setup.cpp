#include "fit/fit_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string>

#include "core/errors.h"
#include "core/resolution_range.h"
#include "fit/fine_reduction.h"
#include "fit/fit_core.h"
#include "transform/apodization.h"

namespace fit {

namespace {

// Fewest measured points a fit accepts.
constexpr std::size_t min_points = 16;

std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

[[noreturn]] void refuse(const std::string& what) { throw core::ArgumentError(what); }

// The measured points in ascending order, and their spacing: the median of
// the gaps between neighbours.
FittedPoints ascending_points(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  FittedPoints m;
  for (std::size_t i : order) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
      refuse("The measured spectrum holds a value that is not a number");
    if (!(std::fabs(y[i]) <= core::max_fitted_absorbance))
      refuse("The measured spectrum's absorbance at " + number(x[i]) + " cm-1, " + number(y[i]) +
             ", lies beyond the +-" + number(core::max_fitted_absorbance) + " a fit can take");
    m.x.push_back(x[i]);
    m.y.push_back(y[i]);
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < m.x.size(); ++i) {
    if (m.x[i] > m.x[i - 1]) gaps.push_back(m.x[i] - m.x[i - 1]);
  }
  if (!gaps.empty()) {
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                     gaps.end());
    m.spacing = gaps[gaps.size() / 2];
  }
  return m;
}

}  // namespace

bool varies(std::span<const double> x, std::span<const double> y, double lo, double hi) {
  double vmin = std::numeric_limits<double>::infinity();
  double vmax = -vmin;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i] >= lo && x[i] <= hi) {
      vmin = std::min(vmin, y[i]);
      vmax = std::max(vmax, y[i]);
    }
  }
  return vmax > vmin;
}

namespace {

// The wavenumbers every reference covers, and the coarsest reference step.
struct CommonExtent {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  double spacing = 0.0;
};

CommonExtent common_extent(std::span<const ReferenceExtent> references) {
  if (references.empty()) refuse("No reference to fit");
  CommonExtent common;
  for (const ReferenceExtent& r : references) {
    if (!(r.spacing > 0.0) || !(r.high > r.low))
      refuse("A reference needs at least two evenly spaced points");
    common.low = std::max(common.low, r.low);
    common.high = std::min(common.high, r.high);
    common.spacing = std::max(common.spacing, r.spacing);
  }
  return common;
}

// Refuses options that are out of their ranges.
void check_options(const FitOptions& options) {
  if (options.apodization != -1 && transform::apodization_of(options.apodization) == nullptr)
    refuse("Unknown apodization code " + std::to_string(options.apodization));
  if (!(options.max_shift >= 0.0) || !std::isfinite(options.max_shift))
    refuse("The largest shift must be zero or positive");
  if (!std::isfinite(options.shift_min) || !std::isfinite(options.shift_max) ||
      !(options.shift_min <= options.shift_max)) {
    refuse("The shift range " + number(options.shift_min) + ":" + number(options.shift_max) +
           " must rise");
  }
  if (options.fit_stretch &&
      !(options.stretch_min <= options.stretch_max && options.stretch_min >= -largest_stretch &&
        options.stretch_max <= largest_stretch)) {
    refuse("The stretch range " + number(options.stretch_min) + ":" + number(options.stretch_max) +
           " must rise and lie within -0.1:0.1");
  }
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const double lo = options.shape_min.*p.field;
    const double hi = options.shape_max.*p.field;
    if (!(lo <= hi) || !transform::within(p, lo) || !transform::within(p, hi)) {
      refuse("The " + std::string(p.display_name) + " range " + number(lo) + ":" + number(hi) +
             " must rise and lie in " + std::string(p.range_text));
    }
  }
  if (options.baseline_degree < -1 || options.baseline_degree > largest_baseline_degree)
    refuse("The baseline's degree must be 0 to 3 (or none)");
}

// The resolutions searched: by default from twice the measured spacing (an
// interferogram ending at L = 1/R is sampled fully by points 1/(2L)
// apart), and never finer than the measured spacing itself nor than four
// reference steps (the reduction needs a reference much finer than its
// resolution). `width` is the wavenumber range the fit can cover.
void set_resolution_range(const FitOptions& options, double spacing, double width, double ref_spacing,
                          InstrumentRanges& ranges) {
  double r_min = options.resolution_min > 0.0 ? options.resolution_min : 2.0 * spacing;
  const double r_max = options.resolution_max > 0.0
                           ? options.resolution_max
                           : std::max(std::min(32.0 * spacing, width / 8.0), 2.0 * spacing);
  if (spacing > r_max) {
    refuse("The measured spectrum is sampled every " + number(spacing) +
           " cm-1, coarser than the resolutions searched (up to " + number(r_max) +
           " cm-1) allow: search coarser resolutions or use a finer measured spectrum");
  }
  if (4.0 * ref_spacing > r_max) {
    refuse("The reference is sampled every " + number(ref_spacing) +
           " cm-1, too coarse for resolutions up to " + number(r_max) +
           " cm-1: it needs four points per resolution");
  }
  if (!(r_min <= r_max) || !std::isfinite(r_max))
    refuse("The resolution range " + number(r_min) + ":" + number(r_max) + " cm-1 is empty");
  ranges.resolution_min = std::max({r_min, spacing, 4.0 * ref_spacing});
  ranges.resolution_max = r_max;
}

// The fitted points within lo..hi whose reference wavenumbers, for every
// shift and stretch searched about `pivot`, stay `edge` inside the
// references: sigma = pivot + (x - pivot - t) / (1 + e), so x lies at least
// pivot + (1 + e) (low + edge - pivot) + the largest shift, and likewise
// below with the smallest.
void points_within(const FittedPoints& all, double lo, double hi, const CommonExtent& refs,
                   double edge, double pivot, const InstrumentRanges& ranges, FittedPoints& m) {
  const double t_lo = ranges.shift_min;
  const double t_hi = ranges.shift_max;
  const auto at = [&](double sigma, double e) { return pivot + (1.0 + e) * (sigma - pivot); };
  const double fit_lo = std::max({lo, at(refs.low + edge, ranges.stretch_min) + t_hi,
                                  at(refs.low + edge, ranges.stretch_max) + t_hi});
  const double fit_hi = std::min({hi, at(refs.high - edge, ranges.stretch_min) + t_lo,
                                  at(refs.high - edge, ranges.stretch_max) + t_lo});
  m.x.clear();
  m.y.clear();
  m.spacing = all.spacing;
  for (std::size_t i = 0; i < all.x.size(); ++i) {
    if (all.x[i] >= fit_lo && all.x[i] <= fit_hi) {
      m.x.push_back(all.x[i]);
      m.y.push_back(all.y[i]);
    }
  }
}

// Points used: inside the window (lo .. hi) and far enough inside the
// references that no shift and stretch searched, nor the widest line shape,
// reaches their ends. The scale turns about the centre of the points
// chosen (fit_core.h), so they are chosen about the centre of what the
// window and the references share first, then again about the centre of
// those.
void choose_points(const FittedPoints& all, double lo, double hi, const CommonExtent& refs, FitSetup& setup) {
  const InstrumentRanges& ranges = setup.ranges;
  const double edge = 2.0 * ranges.resolution_max;
  FittedPoints& m = setup.points;
  const bool about_centre = ranges.shift_free();
  double pivot = about_centre ? 0.5 * (std::max(lo, refs.low) + std::min(hi, refs.high)) : 0.0;
  points_within(all, lo, hi, refs, edge, pivot, ranges, m);
  if (about_centre && m.x.size() >= min_points) {
    pivot = 0.5 * (m.x.front() + m.x.back());
    points_within(all, lo, hi, refs, edge, pivot, ranges, m);
  }
  if (m.x.size() < min_points) {
    refuse("The measured spectrum (" + number(all.x.front()) + " to " + number(all.x.back()) +
           " cm-1) and the reference (" + number(refs.low) + " to " + number(refs.high) +
           " cm-1) overlap in fewer than " + std::to_string(min_points) + " points, keeping " +
           number(edge + std::max(-ranges.shift_min, ranges.shift_max)) +
           " cm-1 from the reference's ends: nothing to match");
  }
  setup.window_low = m.x.front();
  setup.window_high = m.x.back();
  const auto [ymin, ymax] = std::minmax_element(m.y.begin(), m.y.end());
  if (!(*ymax > *ymin)) {
    refuse("The measured spectrum is flat between " + number(m.x.front()) + " and " +
           number(m.x.back()) + " cm-1: nothing to fit");
  }
}

// The shifts searched, or the one held (see FitOptions).
void set_shift_range(const FitOptions& options, InstrumentRanges& ranges) {
  if (!options.fit_shift) {
    ranges.shift_min = ranges.shift_max = 0.0;
  } else if (options.shift_min != 0.0 || options.shift_max != 0.0) {
    ranges.shift_min = options.shift_min;
    ranges.shift_max = options.shift_max;
  } else {
    const double s = options.max_shift > 0.0 ? options.max_shift
                                             : default_shift_resolutions * ranges.resolution_min;
    ranges.shift_min = -s;
    ranges.shift_max = s;
  }
}

}  // namespace

FitSetup set_up_fit(std::span<const ReferenceExtent> references,
                    std::span<const double> measured_x, std::span<const double> measured_y,
                    const FitOptions& options) {
  const CommonExtent refs = common_extent(references);
  check_options(options);
  if (!(refs.low < refs.high)) refuse("The references do not overlap: nothing to fit");

  FittedPoints all = ascending_points(measured_x, measured_y);
  if (all.x.size() < 2) refuse("The measured spectrum needs at least two points");
  const double spacing = all.spacing;
  if (!(spacing > 0.0)) refuse("The measured spectrum's wavenumbers are all equal");
  if (!(all.x.front() > 0.0)) refuse("The measured wavenumbers must all be positive");

  // The fitted window: as asked (in either order: the infrared habit
  // writes windows high to low), else the measured range.
  double lo = all.x.front();
  double hi = all.x.back();
  const bool window_given = options.window_low != 0.0 || options.window_high != 0.0;
  const double window_low = std::min(options.window_low, options.window_high);
  const double window_high = std::max(options.window_low, options.window_high);
  if (window_given) {
    if (!(window_low < window_high)) refuse("The window's ends must differ");
    lo = std::max(lo, window_low);
    hi = std::min(hi, window_high);
    const bool off_measured = !(window_high > all.x.front() && window_low < all.x.back());
    const bool off_reference = !(window_high > refs.low && window_low < refs.high);
    const std::string window = "The window " + number(window_low) + " to " + number(window_high) + " cm-1";
    const std::string measured = "the measured spectrum (" + number(all.x.front()) + " to " + number(all.x.back()) + " cm-1)";
    const std::string reference = "the reference (" + number(refs.low) + " to " + number(refs.high) + " cm-1)";
    if (off_measured && off_reference)
      refuse(window + " lies outside both spectra, " + measured + " and " + reference + ": nothing to fit");
    if (off_measured) refuse(window + " lies outside " + measured + ": nothing to fit");
    if (off_reference) refuse(window + " lies outside " + reference + ": nothing to fit");
  }
  if (hi <= refs.low || lo >= refs.high || hi <= lo) {
    refuse("The measured spectrum (" + number(all.x.front()) + " to " + number(all.x.back()) +
           " cm-1) and the reference (" + number(refs.low) + " to " + number(refs.high) +
           " cm-1) do not overlap: nothing to match");
  }
  const double width = std::max(0.0, std::min(hi, refs.high) - std::max(lo, refs.low));

  FitSetup setup;
  InstrumentRanges& ranges = setup.ranges;
  set_resolution_range(options, spacing, width, refs.spacing, ranges);
  set_shift_range(options, ranges);
  ranges.stretch_min = options.fit_stretch ? options.stretch_min : 0.0;
  ranges.stretch_max = options.fit_stretch ? options.stretch_max : 0.0;
  ranges.shape_min = options.shape_min;
  ranges.shape_max = options.shape_max;
  ranges.fit_amounts = options.fit_scale;
  ranges.baseline_degree = options.baseline_degree;
  choose_points(all, lo, hi, refs, setup);

  // The reference wavenumbers the fitted points can stand for, at either
  // end of the stretch range and the shift range about the pivot.
  const FittedPoints& m = setup.points;
  const double pivot = scale_pivot(m, ranges);
  const auto sigma = [&](double x, double e) { return pivot + (x - pivot) / (1.0 + e); };
  setup.need_lo = std::min(sigma(m.x.front() - ranges.shift_max, ranges.stretch_min),
                           sigma(m.x.front() - ranges.shift_max, ranges.stretch_max));
  setup.need_hi = std::max(sigma(m.x.back() - ranges.shift_min, ranges.stretch_min),
                           sigma(m.x.back() - ranges.shift_min, ranges.stretch_max));
  // The band reaches well beyond the points: its ends wrap around in the
  // transform, and their trace must not reach the points. A field of view
  // gathers each value from up to its box's width above.
  const double margin = 8.0 * ranges.resolution_max;
  setup.band_lo = setup.need_lo - margin;
  setup.band_hi = setup.need_hi + margin;
  if (ranges.shape_max.field_of_view > 0.0)
    setup.band_hi += setup.need_hi * transform::field_of_view_spread(ranges.shape_max.field_of_view);
  setup.finest_spacing = output_spacing_for(spacing, ranges.resolution_min);
  return setup;
}

SearchSummary summary_of(const FitSetup& setup, Model model) {
  SearchSummary s;
  s.points = static_cast<std::int32_t>(setup.points.x.size());
  s.window_low = setup.window_low;
  s.window_high = setup.window_high;
  s.measured_spacing = setup.points.spacing;
  s.resolution_min = setup.ranges.resolution_min;
  s.resolution_max = setup.ranges.resolution_max;
  const InstrumentRanges& r = setup.ranges;
  s.max_shift = r.shift_free() ? std::max(-r.shift_min, r.shift_max) : 0.0;
  s.shift_min = r.shift_min;
  s.shift_max = r.shift_max;
  s.shape_min = r.shape_min;
  s.shape_max = r.shape_max;
  s.stretch_min = setup.ranges.stretch_min;
  s.stretch_max = setup.ranges.stretch_max;
  s.baseline_degree = setup.ranges.baseline_degree;
  s.model = model;
  return s;
}

}  // namespace fit
