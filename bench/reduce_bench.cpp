// The whole reduction of one survey spectrum at the largest plan, as the
// tool runs it between reading and writing: transmittance, sizing, grid,
// forward transform, apodization and shift, backward transform, selection.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/events.h"
#include "reduce/ascend.h"
#include "reduce/reduce.h"
#include "reduce/workspace.h"
#include "survey_spectrum.h"

namespace {

void reduce_survey_spectrum(benchmark::State& state) {
  const bench::SurveySpectrum spectrum = bench::survey_spectrum();
  reduce::Workspace ws;
  const reduce::Settings settings = bench::survey_settings();
  core::IgnoredEvents events;
  core::Spectrum& input = ws.input();
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(spectrum.x.begin(), spectrum.x.end(), input.x.begin());
    std::copy(spectrum.y.begin(), spectrum.y.end(), input.y.begin());
    input.npts = static_cast<std::int32_t>(spectrum.x.size());
    input.spacing = 0.0301;
    state.ResumeTiming();
    reduce::ascend(input);
    const reduce::Reduced r = reduce::reduce_spectrum(settings, input, ws, events, "survey");
    benchmark::DoNotOptimize(r.count);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(reduce_survey_spectrum)->Unit(benchmark::kMillisecond);

}  // namespace
