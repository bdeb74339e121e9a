// One whole reduction at sizes beyond the console run's 133000 points, as
// the library runs it (a growing workspace): 2^17, 2^20, 2^21 and 2^23
// input points 0.001 cm-1 apart from 1000 cm-1, reduced to 0.5 cm-1 with
// medium Norton-Beer apodization over the whole band but 5 % at either end; and the issue-sized
// case, 2,000,000 points (1000 to 2999.999 cm-1) kept from 1100 to 2900 cm-1, also with a
// 30 mrad field of view (its box applied by running sums: its cost beside the case
// without it is the figure to watch). Counters: per_point
// (time over input points), transform (forward length) and peak_rss_MiB (the process's peak
// resident memory so far: run one size alone, --benchmark_filter, to read
// it for that size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/events.h"
#include "reduce/ascend.h"
#include "reduce/reduce.h"
#include "reduce/workspace.h"

namespace {

struct Band {
  std::vector<double> x;
  std::vector<double> y;
};

// Narrow lines every 0.37 cm-1 on a broad band: absorbance below 1.5.
Band band(std::int64_t n, double first, double step) {
  Band b{std::vector<double>(static_cast<std::size_t>(n)),
         std::vector<double>(static_cast<std::size_t>(n))};
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = first + static_cast<double>(i) * step;
    const double phase = (x - first) / 0.37;
    const double frac = phase - std::floor(phase) - 0.5;
    const double d = frac / 0.01;
    b.x[static_cast<std::size_t>(i)] = x;
    b.y[static_cast<std::size_t>(i)] = 0.3 + 0.2 * std::sin(x / 150.0) + 0.9 / (1.0 + d * d);
  }
  return b;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void reduce_points(benchmark::State& state, std::int64_t n, double low, double high,
                   double field_of_view = 0.0) {
  constexpr double step = 0.001;
  const Band b = band(n, 1000.0, step);
  std::unique_ptr<reduce::Workspace> ws = reduce::Workspace::growing();
  ws->make_room_for_input(static_cast<std::size_t>(n));
  reduce::Settings settings;
  settings.resolution = 0.5;
  settings.line_shape.apodization = 5;
  settings.line_shape.field_of_view = field_of_view;
  settings.window_low = low;
  settings.window_high = high;
  core::IgnoredEvents events;
  std::int32_t transform = 0;
  for (auto _ : state) {
    state.PauseTiming();
    core::Spectrum& input = ws->input();
    std::copy(b.x.begin(), b.x.end(), input.x.begin());
    std::copy(b.y.begin(), b.y.end(), input.y.begin());
    input.npts = static_cast<std::int32_t>(n);
    input.spacing = step;
    state.ResumeTiming();
    reduce::ascend(input);
    const reduce::Reduced r = reduce::reduce_spectrum(settings, input, *ws, events, "band");
    transform = r.plan.forward_points;
    benchmark::DoNotOptimize(r.count);
    benchmark::ClobberMemory();
  }
  // Seconds per input point (printed with an SI prefix: 100n is 100 ns).
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  state.counters["transform"] = transform;
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

void reduce_power_of_two(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const double span = 0.001 * static_cast<double>(n - 1);
  reduce_points(state, n, 1000.0 + 0.05 * span, 1000.0 + 0.95 * span);
}
BENCHMARK(reduce_power_of_two)
    ->Arg(1 << 17)->Arg(1 << 20)->Arg(1 << 21)->Arg(1 << 23)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void reduce_two_million(benchmark::State& state) { reduce_points(state, 2000000, 1100.0, 2900.0); }
BENCHMARK(reduce_two_million)->Unit(benchmark::kMillisecond)->UseRealTime();

void reduce_two_million_with_field_of_view(benchmark::State& state) {
  reduce_points(state, 2000000, 1100.0, 2900.0, 30.0);
}
BENCHMARK(reduce_two_million_with_field_of_view)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
