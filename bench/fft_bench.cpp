// fft forward plus backward at 2^17 points: the tool's transform (on the
// default path and on each instruction-set path), the plain reference loop
// it must stay bit-identical to, and FFTW when available.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "transform/fft.h"
#include "transform/fft_paths.h"
#include "support/fft_reference.h"

#ifdef FTSD_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// Times an in-place forward transform followed by a backward one on the same data. The tool's
// variants and the reference loop share one timed loop and differ only in the function pointer
// passed to it, while FFTW has its own loop because it works through plans. Both loops refill the
// array from one shared input with the clock stopped.
constexpr std::int32_t log_length = 17;
constexpr std::int32_t length = std::int32_t{1} << log_length;

// A transmittance-like sequence: a baseline with a few absorption lines.
const std::vector<std::complex<double>>& input() {
  // Built on the first call, which falls inside a paused section, so its cost is not timed.
  static const std::vector<std::complex<double>> data = [] {
    std::vector<std::complex<double>> v(length);
    for (std::int32_t i = 0; i < length; ++i) {
      const double x = static_cast<double>(i) / length;
      double y = 0.95;
      for (int line = 1; line <= 7; ++line) {
        const double d = (x - line / 8.0) * 2000.0;
        y -= 0.1 * line / (1.0 + d * d);
      }
      v[static_cast<std::size_t>(i)] = {y, 0.0};
    }
    return v;
  }();
  return data;
}

using Transform = void (*)(std::complex<double>*, std::int32_t, std::int32_t, std::int32_t);

void forward_backward(benchmark::State& state, Transform transform) {
  std::vector<std::complex<double>> data(length);
  for (auto _ : state) {
    state.PauseTiming();
    // The transforms are unscaled, so a round trip multiplies the data by 131072. Without a fresh
    // copy the values would overflow to infinity after about 60 iterations.
    std::copy(input().begin(), input().end(), data.begin());
    state.ResumeTiming();
    transform(data.data(), log_length, length, +1);
    transform(data.data(), log_length, length, -1);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK_CAPTURE(forward_backward, reference_loop, transform::fft_reference)
    ->Unit(benchmark::kMillisecond);
// Shared by all the tool transforms below and kept between iterations, so whatever they store in
// it carries over.
transform::FftTwiddles bench_twiddles;
void tool_fft(std::complex<double>* a, std::int32_t m, std::int32_t n, std::int32_t isign) {
  transform::fft(a, m, n, isign, bench_twiddles);
}
BENCHMARK_CAPTURE(forward_backward, fft, tool_fft)->Unit(benchmark::kMillisecond);

// The path is a template parameter so that each instance is a plain function fitting the Transform
// pointer.
template <transform::FftPath path>
void tool_fft_on(std::complex<double>* a, std::int32_t m, std::int32_t n, std::int32_t isign) {
  transform::fft_on_path(path, a, m, n, isign, bench_twiddles);
}

template <transform::FftPath path>
void forward_backward_on(benchmark::State& state) {
  // Checked before any transform runs, since instructions the processor lacks would end the whole
  // process.
  if (!transform::fft_path_available(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  forward_backward(state, tool_fft_on<path>);
}
BENCHMARK_TEMPLATE(forward_backward_on, transform::FftPath::scalar)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(forward_backward_on, transform::FftPath::sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(forward_backward_on, transform::FftPath::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(forward_backward_on, transform::FftPath::avx512)->Unit(benchmark::kMillisecond);

#ifdef FTSD_HAVE_FFTW
// Plans are made once, FFTW_PATIENT; the wisdom is kept in a file of the
// build directory, so that only the first run pays for the planning.
void forward_backward_fftw(benchmark::State& state) {
  fftw_complex* data = fftw_alloc_complex(length);
#ifdef FTSD_FFTW_WISDOM
  fftw_import_wisdom_from_filename(FTSD_FFTW_WISDOM);
#endif
  // Planning with FFTW_PATIENT overwrites data, so both plans are made before the first refill.
  // They are bound to this array and work in place.
  const fftw_plan forward = fftw_plan_dft_1d(length, data, data, FFTW_FORWARD, FFTW_PATIENT);
  const fftw_plan backward = fftw_plan_dft_1d(length, data, data, FFTW_BACKWARD, FFTW_PATIENT);
#ifdef FTSD_FFTW_WISDOM
  fftw_export_wisdom_to_filename(FTSD_FFTW_WISDOM);
#endif
  for (auto _ : state) {
    state.PauseTiming();
    // Copied part by part because fftw_complex is an array type here and cannot be assigned whole.
    for (std::int32_t i = 0; i < length; ++i) {
      data[i][0] = input()[static_cast<std::size_t>(i)].real();
      data[i][1] = input()[static_cast<std::size_t>(i)].imag();
    }
    state.ResumeTiming();
    fftw_execute(forward);
    fftw_execute(backward);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(backward);
  fftw_free(data);
}
BENCHMARK(forward_backward_fftw)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
