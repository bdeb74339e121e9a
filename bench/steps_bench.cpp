// Each step of one survey file at the largest plan, timed on its own: read
// and decode, power of ten, sizing, grid, forward transform, apodization
// with shift and resize, backward transform, selection with logarithm, and
// encoding of the output file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <complex>
#include <cstring>
#include <vector>

#include "core/events.h"
#include "reduce/ascend.h"
#include "reduce/grid.h"
#include "reduce/reduce.h"
#include "reduce/select_points.h"
#include "reduce/transmittance.h"
#include "reduce/workspace.h"
#include "spc/byte_source.h"
#include "spc/spc_reader.h"
#include "spc/spc_writer.h"
#include "survey_spectrum.h"
#include "transform/apodization.h"
#include "transform/convolve.h"
#include "transform/fft.h"

namespace {

// The survey spectrum as a new-format file with 32-bit ordinates.
std::vector<unsigned char> survey_file() {
  const bench::SurveySpectrum s = bench::survey_spectrum();
  const std::size_t n = s.x.size();
  std::vector<unsigned char> b(544 + 4 * n, 0);
  auto put = [&b](std::size_t at, const void* v, std::size_t size) { std::memcpy(&b[at], v, size); };
  b[1] = 0x4B;
  b[3] = 2;
  const std::int32_t npts = static_cast<std::int32_t>(n);
  put(4, &npts, 4);
  put(8, &s.x.front(), 8);
  put(16, &s.x.back(), 8);
  b[28] = 1;
  b[29] = 2;
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::int32_t>(s.y[i] * 1073741824.0);
    put(544 + 4 * i, &k, 4);
  }
  return b;
}

struct Fixture {
  std::vector<unsigned char> file = survey_file();
  std::array<unsigned char, spc::read_block_size> block{};
  reduce::Workspace ws;
  reduce::Settings settings = bench::survey_settings();
  core::IgnoredEvents events;

  core::Spectrum& read() {
    spc::MemorySource source(file);
    spc::read_spc(source, "survey.spc", {}, core::max_points, block, ws.input());
    reduce::ascend(ws.input());
    return ws.input();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void read_and_decode(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.read().npts);
}

void power_of_ten(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.read();
    state.ResumeTiming();
    reduce::to_transmittance(f.settings, f.ws.input());
  }
}

void sizing(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(reduce::plan_transforms(f.settings, 0.0301, f.events).forward_points);
  }
}

void grid(benchmark::State& state) {
  Fixture& f = fixture();
  core::Spectrum& in = f.read();
  reduce::to_transmittance(f.settings, in);
  const core::TransformPlan plan = reduce::plan_transforms(f.settings, in.spacing, f.events);
  for (auto _ : state) benchmark::DoNotOptimize(reduce::lay_grid(in, plan, f.ws.work()));
}

void transform_one_way(benchmark::State& state, std::int32_t isign) {
  Fixture& f = fixture();
  for (auto _ : state) {
    transform::fft(f.ws.work().data(), 17, 131072, isign, f.ws.twiddles());
    benchmark::ClobberMemory();
  }
}
void forward_transform(benchmark::State& state) { transform_one_way(state, +1); }
void backward_transform(benchmark::State& state) { transform_one_way(state, -1); }

// The whole interferogram pipeline; minus both transforms it is the
// apodization with shift and the resize.
void interferogram_pipeline(benchmark::State& state) {
  Fixture& f = fixture();
  core::Spectrum& in = f.read();
  reduce::to_transmittance(f.settings, in);
  const core::TransformPlan plan = reduce::plan_transforms(f.settings, in.spacing, f.events);
  std::vector<std::complex<double>> grid(static_cast<std::size_t>(plan.forward_points));
  reduce::lay_grid(in, plan, f.ws.work());
  std::copy_n(f.ws.work().begin(), grid.size(), grid.begin());
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(grid.begin(), grid.end(), f.ws.work().begin());
    state.ResumeTiming();
    transform::convolve_in_place(1.0 / f.settings.resolution, f.settings.shift, f.settings.line_shape, plan,
                                 f.ws.work(), f.ws.twiddles(), f.ws.xout(), f.ws.yout());
  }
}

void selection_and_logarithm(benchmark::State& state) {
  Fixture& f = fixture();
  core::Spectrum& in = f.read();
  const reduce::Reduced r = reduce::reduce_spectrum(f.settings, in, f.ws, f.events, "survey");
  (void)r;
  // Recreate the backward transform's output once, then select from copies.
  core::Spectrum& again = f.read();
  reduce::to_transmittance(f.settings, again);
  const core::TransformPlan plan = reduce::plan_transforms(f.settings, again.spacing, f.events);
  const double offset = reduce::lay_grid(again, plan, f.ws.work());
  transform::convolve_in_place(1.0 / f.settings.resolution, f.settings.shift, f.settings.line_shape, plan,
                               f.ws.work(), f.ws.twiddles(), f.ws.xout(), f.ws.yout());
  const std::vector<double> xs(f.ws.xout().begin(), f.ws.xout().begin() + plan.backward_points);
  const std::vector<double> ys(f.ws.yout().begin(), f.ws.yout().begin() + plan.backward_points);
  const double xfirst = again.x[0];
  const double xlast = again.x[static_cast<std::size_t>(again.npts - 1)];
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(xs.begin(), xs.end(), f.ws.xout().begin());
    std::copy(ys.begin(), ys.end(), f.ws.yout().begin());
    state.ResumeTiming();
    benchmark::DoNotOptimize(reduce::select_points(f.settings, xfirst, xlast, offset, plan.backward_points,
                                                   f.ws.xout(), f.ws.yout(), "survey"));
  }
}

void encode_output(benchmark::State& state) {
  Fixture& f = fixture();
  const reduce::Reduced r = reduce::reduce_spectrum(f.settings, f.read(), f.ws, f.events, "survey");
  core::Spectrum out;
  out.x = f.ws.xout();
  out.y = f.ws.yout();
  out.npts = r.count;
  std::vector<unsigned char> bytes(spc::written_size(r.count));
  for (auto _ : state) {
    benchmark::DoNotOptimize(spc::encode_spc(out, 0.1, {2026, 1, 1, 0, 0}, bytes));
  }
}

BENCHMARK(read_and_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(power_of_ten)->Unit(benchmark::kMillisecond);
BENCHMARK(sizing)->Unit(benchmark::kMicrosecond);
BENCHMARK(grid)->Unit(benchmark::kMillisecond);
BENCHMARK(forward_transform)->Unit(benchmark::kMillisecond);
BENCHMARK(interferogram_pipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(backward_transform)->Unit(benchmark::kMillisecond);
BENCHMARK(selection_and_logarithm)->Unit(benchmark::kMillisecond);
BENCHMARK(encode_output)->Unit(benchmark::kMillisecond);

}  // namespace
