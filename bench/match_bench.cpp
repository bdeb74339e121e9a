// One match over all seven windows: a 120,000-point reference (0.01 cm-1
// apart) against a 4,000-point measured window made from it at 0.5 cm-1 with
// the medium Norton-Beer window, shifted and scaled, with noise. The
// counters give the backward transforms one match makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/events.h"
#include "fit/match.h"
#include "fit/quantify.h"
#include "reduce/reduce.h"
#include "reduce/workspace.h"

namespace {

struct Job {
  std::vector<double> rx, ry, mx, my;
};

Job make_job() {
  Job j;
  std::mt19937_64 g(11);
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(g() >> 11) * 0x1.0p-53;
  };
  const std::size_t n = 120000;
  const double first = 1000.0, step = 0.01;
  struct Line {
    double c, w, a;
  };
  std::vector<Line> lines;
  for (double c = first + 1.0; c < first + step * n - 1.0; c += uniform(0.3, 1.5)) {
    lines.push_back({c, uniform(0.01, 0.05), uniform(0.01, 0.6)});
  }
  j.rx.resize(n);
  j.ry.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) j.rx[i] = first + step * static_cast<double>(i);
  for (const Line& l : lines) {
    // Each line over +-40 half widths, where it matters.
    const auto from = static_cast<std::size_t>(std::max(0.0, (l.c - 40.0 * l.w - first) / step));
    const auto to = std::min(n, static_cast<std::size_t>((l.c + 40.0 * l.w - first) / step) + 1);
    for (std::size_t i = from; i < to; ++i) {
      const double d = (j.rx[i] - l.c) / l.w;
      j.ry[i] += l.a / (1.0 + d * d);
    }
  }
  reduce::Workspace ws;
  core::Spectrum& in = ws.input();
  std::copy(j.rx.begin(), j.rx.end(), in.x.begin());
  std::copy(j.ry.begin(), j.ry.end(), in.y.begin());
  in.npts = static_cast<std::int32_t>(n);
  in.spacing = step;
  reduce::Settings p;
  p.resolution = 0.5;
  p.line_shape.apodization = 5;
  p.shift = 0.12;
  p.window_low = 1300.0;
  p.window_high = 2000.0;
  core::IgnoredEvents quiet;
  const reduce::Reduced r = reduce::reduce_spectrum(p, in, ws, quiet, "reference");
  std::normal_distribution<double> noise(0.0, 1e-3);
  for (std::size_t i = 0; i < 4000 && i < r.x.size(); ++i) {
    j.mx.push_back(r.x[i]);
    j.my.push_back(0.8 * r.y[i] + 0.01 + noise(g));
  }
  return j;
}

void match_all_windows(benchmark::State& state) {
  static const Job job = make_job();
  fit::FineReduction work;
  fit::MatchResult result;
  for (auto _ : state) {
    result = fit::match(job.rx, job.ry, 0.01, job.mx, job.my, fit::MatchOptions{}, work);
    benchmark::DoNotOptimize(result.best);
  }
  state.counters["reductions"] = result.reductions;
  state.counters["points"] = result.points;
  state.counters["resolution"] = result.fits[result.best].resolution;
  state.counters["window"] = result.fits[result.best].apodization;
  state.counters["band_points"] = work.plan().forward_points;
}
BENCHMARK(match_all_windows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A wide band with a stretched scale: references of 14,000 points every
// 2500/14000 cm-1 from 700 to 3200 cm-1, and a 3,500-point measurement over
// the same 2,500 cm-1 made at 1.5 cm-1 (medium Norton-Beer) with a stretch of
// 3e-3 and a shift of 0.5 cm-1, from the first reference (match) or from
// 0.7, 1.2 and 0 of the three (quantify), with noise.
struct WideJob {
  std::vector<std::vector<double>> refs;
  std::vector<double> rx, mx, my, mixed;
  double step = 0.0;
};

WideJob make_wide_job(const std::vector<double>& amounts) {
  WideJob j;
  std::mt19937_64 g(29);
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(g() >> 11) * 0x1.0p-53;
  };
  const std::size_t n = 14000;
  const double first = 700.0;
  j.step = 2500.0 / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) j.rx.push_back(first + j.step * static_cast<double>(i));
  for (std::size_t k = 0; k < amounts.size(); ++k) {
    std::vector<double> y(n, 0.0);
    for (double c = first + 20.0; c < 3180.0; c += uniform(1.5, 6.0)) {
      const double w = uniform(0.2, 0.5), a = uniform(0.01, 0.4);
      const auto from = static_cast<std::size_t>(std::max(0.0, (c - 40.0 * w - first) / j.step));
      const auto to = std::min(n, static_cast<std::size_t>((c + 40.0 * w - first) / j.step) + 1);
      for (std::size_t i = from; i < to; ++i) {
        const double d = (j.rx[i] - c) / w;
        y[i] += a / (1.0 + d * d);
      }
    }
    j.refs.push_back(std::move(y));
  }
  j.mixed.assign(n, 0.0);
  for (std::size_t k = 0; k < amounts.size(); ++k)
    for (std::size_t i = 0; i < n; ++i) j.mixed[i] += amounts[k] * j.refs[k][i];
  std::vector<double> sigma;
  for (std::size_t i = 0; i < 3500; ++i) {
    const double x = 760.0 + 2380.0 * static_cast<double>(i) / 3499.0;
    j.mx.push_back(x);
    sigma.push_back((x - 0.5) / (1.0 + 3e-3));
  }
  j.my.assign(j.mx.size(), 0.0);
  fit::FineReduction work;
  fit::reduce_at(j.rx, j.mixed, j.step, 1.5, 5, 0.0, sigma, j.my, work);
  std::normal_distribution<double> noise(0.0, 1e-3);
  for (double& v : j.my) v += 0.01 + noise(g);
  return j;
}

void match_wide_band_with_stretch(benchmark::State& state) {
  static const WideJob job = make_wide_job({0.8});
  fit::FineReduction work;
  fit::MatchResult result;
  fit::MatchOptions o;
  o.stretch_max = 5e-3;
  for (auto _ : state) {
    result = fit::match(job.rx, job.mixed, job.step, job.mx, job.my, o, work);
    benchmark::DoNotOptimize(result.best);
  }
  const fit::ApodizationFit& b = result.fits[result.best];
  state.counters["reductions"] = result.reductions;
  state.counters["window"] = b.apodization;
  state.counters["resolution"] = b.resolution;
  state.counters["stretch_e6"] = b.stretch * 1e6;
  state.counters["shift"] = b.shift;
}
BENCHMARK(match_wide_band_with_stretch)->Unit(benchmark::kMillisecond)->Iterations(2);

void quantify_three_references(benchmark::State& state) {
  static const WideJob job = make_wide_job({0.7, 1.2, 0.0});
  std::vector<fit::ReferenceSpectrum> refs;
  for (const auto& y : job.refs) refs.push_back({job.rx, y, job.step});
  fit::QuantifyWork work;
  fit::QuantifyResult result;
  fit::FitOptions o;
  o.apodization = 5;
  for (auto _ : state) {
    result = fit::quantify(refs, job.mx, job.my, o, work);
    benchmark::DoNotOptimize(result.fit.rms);
  }
  state.counters["amount1"] = result.fit.amounts[0];
  state.counters["amount2"] = result.fit.amounts[1];
  state.counters["amount3"] = result.fit.amounts[2];
  state.counters["resolution"] = result.fit.resolution;
  state.counters["stretch_e6"] = result.fit.stretch * 1e6;
}
BENCHMARK(quantify_three_references)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
