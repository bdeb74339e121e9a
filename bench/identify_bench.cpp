// Identification against libraries of 28, 100 and 500 references of about
// 14,000 points each (700 to 3200 cm-1, 0.18 cm-1 apart): a measured
// mixture of two of them through a Hamming instrument at 2 cm-1, shifted,
// stretched, on a sloped baseline with noise, every cm-1. Real time on the
// machine's cores; the counters give what was found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fit/fine_reduction.h"
#include "fit/identify.h"

namespace {

struct Library {
  std::vector<std::vector<double>> x, y;
  std::vector<double> mx, my;
};

// Reference j: 60 Lorentzian bands of half width 0.3 cm-1 at places drawn
// for it alone.
Library make(int count) {
  Library lib;
  const double first = 700.0, step = 0.18;
  const std::size_t n = 13889;
  std::mt19937_64 g(5);
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(g() >> 11) * 0x1.0p-53;
  };
  for (int j = 0; j < count; ++j) {
    std::vector<double> x(n), y(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) x[i] = first + step * static_cast<double>(i);
    for (int k = 0; k < 60; ++k) {
      const double c = uniform(720.0, 3180.0), a = uniform(0.05, 1.0), w = 0.3;
      const auto from = static_cast<std::size_t>(std::max(0.0, (c - 60.0 - first) / step));
      const auto to = std::min(n, static_cast<std::size_t>((c + 60.0 - first) / step));
      for (std::size_t i = from; i < to; ++i) {
        const double d = (x[i] - c) / w;
        y[i] += a / (1.0 + d * d);
      }
    }
    lib.x.push_back(std::move(x));
    lib.y.push_back(std::move(y));
  }
  std::vector<double> mix(n);
  for (std::size_t i = 0; i < n; ++i) mix[i] = 0.7 * lib.y[3][i] + 0.4 * lib.y[11][i];
  std::vector<double> sigma;
  for (double v = 760.0; v < 3140.0; v += 1.0) {
    lib.mx.push_back(v);
    sigma.push_back((v - 0.3) / (1.0 + 2e-5));
  }
  lib.my.assign(sigma.size(), 0.0);
  fit::FineReduction work;
  fit::reduce_at(lib.x[0], mix, step, 2.0, 2, 0.0, sigma, lib.my, work);
  for (std::size_t i = 0; i < lib.my.size(); ++i)
    lib.my[i] += 0.01 + 1e-6 * (lib.mx[i] - 2000.0) + 1e-3 * (uniform(0.0, 1.0) - 0.5);
  return lib;
}

void BM_Identify(benchmark::State& state) {
  const Library lib = make(static_cast<int>(state.range(0)));
  std::vector<fit::ReferenceSpectrum> refs;
  for (std::size_t j = 0; j < lib.x.size(); ++j) refs.push_back({lib.x[j], lib.y[j], 0.18});
  fit::IdentifyOptions o;
  o.threads = 0;
  o.instrument_candidates = static_cast<std::int32_t>(state.range(1));
  fit::IdentifyResult r;
  for (auto _ : state) r = fit::identify(refs, lib.mx, lib.my, o);
  state.counters["present"] = static_cast<double>(r.present.size());
  state.counters["matched"] = r.references_matched;
  state.counters["top_r2"] = r.candidates.front().r_squared;
  state.counters["found_R"] = r.found().resolution;
  state.counters["found_apod"] = r.found().apodization;
}

BENCHMARK(BM_Identify)
    ->Args({28, 1})
    ->Args({100, 1})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
