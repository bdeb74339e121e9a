// Where a reduction's values belong, over input grids (0.01 to 0.48 cm-1
// apart, starting on and off round numbers), every apodization window and
// resolutions of 2 to 40 input steps. With the default labels the values
// agree with the reduction evaluated anew at those wavenumbers (the fine
// reduction) within 1e-4 of the band depth, and the peak of a one-point line
// lands on the line's wavenumber plus the shift; the batch labels miss both
// by their label error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/events.h"
#include "fit/fine_reduction.h"
#include "fit/uniform_cubic.h"
#include "reduce/labels.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"

namespace {

struct Output {
  std::vector<double> x, y;
  double spacing = 0.0;
  double label_error = 0.0;
  // The backward transform's last interferogram sample lies on the path
  // difference 1/R itself (a resolution of exactly two input steps): rounding
  // decides whether it is kept, and it is kept once where the evaluation's
  // longer transform keeps it on both sides. The values, whatever their
  // labels, then differ from the evaluation by a cosine at the sampling
  // limit: nearly the same amount with alternating sign at every output
  // point, which the mean of neighbours leaves out (to about 3e-4 of the
  // band depth: the evaluation's cubic on a component that fast).
  bool last_sample_at_the_end = false;
};

reduce::Workspace& workspace() {
  static reduce::Workspace ws(reduce::Workspace::GrowTo{1 << 22});
  return ws;
}

Output reduced(const std::vector<double>& x, const std::vector<double>& y, double spacing,
               reduce::Settings p) {
  reduce::Workspace& ws = workspace();
  ws.make_room_for_input(x.size());
  core::Spectrum& in = ws.input();
  in.npts = static_cast<std::int32_t>(x.size());
  in.spacing = spacing;
  std::copy(x.begin(), x.end(), in.x.begin());
  std::copy(y.begin(), y.end(), in.y.begin());
  core::IgnoredEvents quiet;
  const reduce::Reduced r = reduce::reduce_spectrum(p, in, ws, quiet, "table");
  Output out;
  out.x.assign(r.x.begin(), r.x.end());
  out.y.assign(r.y.begin(), r.y.end());
  out.spacing = r.plan.backward_spacing;
  out.label_error = reduce::label_error(r.plan, spacing, r.offset);
  const double last_path = (r.plan.backward_points / 2) / (r.plan.band_high - r.plan.band_low);
  out.last_sample_at_the_end = std::fabs(last_path * p.resolution - 1.0) < 1e-9;
  return out;
}

// The peak of the band-limited curve through the transmittance loss of the
// output points (sinc interpolation), searched by golden sections within
// one output step of the highest point.
double peak_of(const Output& o) {
  std::vector<double> loss(o.y.size());
  for (std::size_t i = 0; i < o.y.size(); ++i) loss[i] = 1.0 - std::pow(10.0, -o.y[i]);
  const auto curve = [&](double at) {
    double sum = 0.0;
    for (std::size_t i = 0; i < loss.size(); ++i) {
      const double u = 3.141592653589793 * (at - o.x[i]) / o.spacing;
      sum += loss[i] * (u == 0.0 ? 1.0 : std::sin(u) / u);
    }
    return sum;
  };
  const std::size_t top =
      static_cast<std::size_t>(std::max_element(loss.begin(), loss.end()) - loss.begin());
  double a = o.x[top] - o.spacing, b = o.x[top] + o.spacing;
  const double g = 0.6180339887498949;
  for (int i = 0; i < 80; ++i) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    if (curve(c) > curve(d)) {
      b = d;
    } else {
      a = c;
    }
  }
  return 0.5 * (a + b);
}

TEST(LabelTable, DefaultLabelsAreWhereTheValuesBelongAndBatchLabelsAreNot) {
  struct Grid {
    double spacing, first;
  };
  const Grid grids[] = {{0.01, 1500.0},  {0.01, 1500.0037}, {0.05, 1500.0}, {0.05, 1500.013},
                        {0.241, 600.0}, {0.241, 574.928},  {0.48, 1000.0}, {0.48, 1000.17}};
  const double steps_per_resolution[] = {2.0, 2.5, 5.0, 13.0, 40.0};
  double worst_own = 0.0, worst_peak = 0.0;
  fit::FineReduction fine;
  for (const Grid& grid : grids) {
    for (double steps : steps_per_resolution) {
      const double d = grid.spacing;
      const double r = steps * d;
      // The window holds 60 resolutions; the input reaches 20 beyond it on
      // each side and is flat (no absorbance) from 5 inside the window on.
      const double lo = grid.first + 20.0 * r;
      const double hi = lo + 60.0 * r;
      const auto n = static_cast<std::size_t>(std::llround(100.0 * r / d)) + 1;
      std::vector<double> x(n), bands(n, 0.0), line(n, 0.0);
      for (std::size_t i = 0; i < n; ++i) x[i] = grid.first + static_cast<double>(i) * d;
      // Gaussian bands 0.3 to 2 resolutions wide; one line on one point.
      for (int k = 0; k < 7; ++k) {
        const double centre = lo + (8.0 + 7.3 * k) * r;
        const double width = (0.3 + 0.25 * k) * r;
        for (std::size_t i = 0; i < n; ++i) {
          const double u = (x[i] - centre) / width;
          bands[i] += (0.2 + 0.1 * (k % 3)) * std::exp(-u * u);
        }
      }
      const std::size_t at = static_cast<std::size_t>(std::llround((lo + 30.0 * r - grid.first) / d));
      line[at] = 0.5;

      for (std::int32_t code = 0; code <= 6; ++code) {
        SCOPED_TRACE(testing::Message() << "grid " << grid.first << " + " << d << " k, "
                                        << steps << " steps, window " << code);
        reduce::Settings p;
        p.resolution = r;
        p.line_shape.apodization = code;
        p.window_low = lo;
        p.window_high = hi;
        p.shift = (code % 2 == 0 ? 0.3 : -0.2) * r;
        p.labels = reduce::Labels::values_own;
        const Output own = reduced(x, bands, d, p);
        p.labels = reduce::Labels::batch;
        const Output batch = reduced(x, bands, d, p);
        ASSERT_GT(own.x.size(), 100u);
        EXPECT_GE(own.x.front(), lo);
        EXPECT_LE(own.x.back(), hi);

        // The same band, so the same interferogram sampling: the same reduction.
        const double h = fit::output_spacing_for(own.spacing, r);
        fine.prepare(x, bands, d, lo, hi, h);
        const fit::UniformGrid g = fine.reduce(r, code, h, lo, hi);
        ASSERT_FALSE(g.y.empty());
        const auto [mn, mx] = std::minmax_element(own.y.begin(), own.y.end());
        const double depth = *mx - *mn;
        const auto worst_against_fine = [&](const Output& o) {
          std::vector<double> off;
          for (std::size_t i = 0; i < o.x.size(); ++i) {
            if (o.x[i] < lo + 8.0 * r || o.x[i] > hi - 8.0 * r) continue;
            off.push_back(fit::interpolate(g, o.x[i] - p.shift).value - o.y[i]);
          }
          double worst = 0.0;
          for (std::size_t i = 0; i + 1 < off.size(); ++i) {
            // Neighbours' mean: without the alternating cosine.
            const double e = o.last_sample_at_the_end ? 0.5 * (off[i] + off[i + 1]) : off[i];
            worst = std::max(worst, std::fabs(e));
          }
          return worst / depth;
        };
        const double own_error = worst_against_fine(own);
        EXPECT_LT(own_error, own.last_sample_at_the_end ? 1e-3 : 1e-4);
        if (!own.last_sample_at_the_end) worst_own = std::max(worst_own, own_error);
        if (std::fabs(batch.label_error) > 0.05 * d) {
          EXPECT_GT(worst_against_fine(batch), 1e-4) << "label error " << batch.label_error;
        }

        const double w = x[at] + p.shift;
        p.labels = reduce::Labels::values_own;
        const double own_peak = peak_of(reduced(x, line, d, p));
        EXPECT_NEAR(own_peak, w, 0.01 * own.spacing);
        worst_peak = std::max(worst_peak, std::fabs(own_peak - w) / own.spacing);
        p.labels = reduce::Labels::batch;
        if (std::fabs(batch.label_error) > 0.05 * own.spacing) {
          EXPECT_GT(std::fabs(peak_of(reduced(x, line, d, p)) - w), 0.01 * own.spacing);
        }
      }
    }
  }
  RecordProperty("worst_own_relative", std::to_string(worst_own));
  RecordProperty("worst_peak_in_output_steps", std::to_string(worst_peak));
}

}  // namespace
