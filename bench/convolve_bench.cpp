// The whole pipeline at the largest plan the arrays accept: 131072 points
// forward and backward.
#include <benchmark/benchmark.h>

#include <array>
#include <complex>
#include <cstdint>

#include "transform/convolve.h"
#include "transform/apodization.h"

namespace {

// Times transform::convolve on a synthetic spectrum that is filled once, before the timed loop.
// The buffers sit at namespace scope, about 5 MB in all, which keeps them off the stack, and the
// same ones serve each iteration.
constexpr std::int32_t points = 131072;
constexpr std::size_t capacity = 133000;
std::array<double, capacity> yu;
std::array<double, capacity> xout;
std::array<double, capacity> yout;
std::array<std::complex<double>, capacity> work;
transform::FftTwiddles twiddles;

void convolve_largest_plan(benchmark::State& state) {
  transform::TransformPlan plan;
  plan.forward_spacing = 0.0625;
  plan.backward_spacing = 0.0625;
  plan.band_low = 1000.0;
  // Gives 1000 + 131072 * 0.0625 = 9192. The two log2 fields below must agree with the point
  // counts: 2^17 = 131072.
  plan.band_high = plan.band_low + points * plan.backward_spacing;
  plan.forward_points = points;
  plan.backward_points = points;
  plan.forward_log2 = 17;
  plan.backward_log2 = 17;
  for (std::int32_t i = 0; i < points; ++i) {
    // One dip per 4096 points, 32 in all: 0.5 at i % 4096 = 2048, where d is 0, rising to about
    // 0.999 at the edges.
    const double d = (i % 4096 - 2048) * 0.01;
    yu[static_cast<std::size_t>(i)] = 1.0 - 0.5 / (1.0 + d * d);
  }
  for (auto _ : state) {
    transform::convolve(2.0, 0.1, {.apodization = 5}, yu, plan, work, twiddles, xout, yout);
    benchmark::DoNotOptimize(yout.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(convolve_largest_plan)->Unit(benchmark::kMillisecond);

}  // namespace
