// Whole runs of the tool on the two benchmark batches, each run a separate
// process in the batch folder with its console output discarded: wall time,
// and as counters the child's processor time and peak resident set size.
//
//   FTSD_TOOL, FTSD_TOOL_FFTW, FTSD_MAKE_BATCHES   override the built binaries
//   FTSD_BENCH_TOOL_ARGS   extra arguments (blank-separated, e.g. "-j 1"):
//                          every binary is then also timed with them
//
// Each batch also pairs the tool's default run with its `-j 1` run
// (<batch>/tool_default_vs_j1): how far the workers overlap, beside how
// far two threads of plain arithmetic overlap on the machine at the time.
//
// The batches are written once, by make_batches, into a temporary folder
// that is removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string setting(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  return v != nullptr && *v != '\0' ? v : fallback;
}

// Runs argv[0] with argv in dir, output to /dev/null; the exit status, or
// -1 when the process could not be run or ended on a signal. The child's
// resource usage goes to *usage when given.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir,
        rusage* usage = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
        chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status)) return -1;
  if (usage != nullptr) *usage = ru;
  return WEXITSTATUS(status);
}

void whole_run(benchmark::State& state, std::vector<std::string> args,
               std::filesystem::path dir) {
  double cpu = 0.0;
  long peak_kib = 0;
  for (auto _ : state) {
    rusage ru{};
    if (run(args, dir, &ru) != 0) {
      state.SkipWithError("the tool failed on the batch");
      break;
    }
    cpu += static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
    peak_kib = std::max(peak_kib, ru.ru_maxrss);
  }
  // The tool's own processor time (user + system) per run, and its peak
  // resident set size.
  state.counters["child_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

// How much longer a fixed stretch of floating-point work takes on each of
// two threads running at once than on one thread alone: about 1 where the
// two processors are cores of their own, up to about 2 where they are two
// hardware threads of one core. A virtual machine's processors may be
// either, and move between the two from one minute to the next: the
// pairing below is read beside it.
double two_thread_slowdown() {
  using clock = std::chrono::steady_clock;
  const auto stretch = [] {
    double sum = 0.0;
    for (int i = 0; i < 1000000; ++i) sum += std::pow(10.0, -1e-7 * static_cast<double>(i & 1023));
    benchmark::DoNotOptimize(sum);
  };
  const auto start = clock::now();
  stretch();
  const auto alone = clock::now();
  std::thread other(stretch);
  stretch();
  other.join();
  const auto together = clock::now();
  return std::chrono::duration<double>(together - alone).count() /
         std::chrono::duration<double>(alone - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The tool's default run (one worker per core) and its `-j 1` run, in
// turn, the order swapped every iteration so that a drift in the machine's
// speed touches both alike, and after them the machine's two-thread
// slowdown. The time is the default run's; the counters give the `-j 1`
// run's wall time, the median of the paired ratios default / `-j 1` and
// the median slowdown while they were taken.
void default_versus_one_worker(benchmark::State& state, std::string binary, std::filesystem::path dir) {
  using clock = std::chrono::steady_clock;
  const std::vector<std::string> default_run{binary};
  const std::vector<std::string> one_worker{binary, "-j", "1"};
  std::vector<double> ratios, slowdowns;
  double one_worker_s = 0.0;
  bool swap = false;
  for (auto _ : state) {
    double wall[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      const int which = swap ? 1 - k : k;
      const auto start = clock::now();
      if (run(which == 0 ? default_run : one_worker, dir) != 0) {
        state.SkipWithError("the tool failed on the batch");
        return;
      }
      wall[which] = std::chrono::duration<double>(clock::now() - start).count();
    }
    swap = !swap;
    state.SetIterationTime(wall[0]);
    one_worker_s += wall[1];
    ratios.push_back(wall[0] / wall[1]);
    slowdowns.push_back(two_thread_slowdown());
  }
  if (ratios.empty()) return;
  state.counters["j1_ms"] = benchmark::Counter(1000.0 * one_worker_s, benchmark::Counter::kAvgIterations);
  state.counters["default_over_j1"] = median(ratios);
  state.counters["two_thread_slowdown"] = median(slowdowns);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  char pattern[] = "/tmp/ftsd_batches_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("batch_bench: mkdtemp");
    return 1;
  }
  const std::filesystem::path root = pattern;
  const std::string maker = setting("FTSD_MAKE_BATCHES", FTSD_MAKE_BATCHES);
  for (const char* kind : {"survey", "library"}) {
    if (run({maker, kind, (root / kind).string()}, root) != 0) {
      std::fprintf(stderr, "batch_bench: %s could not write the %s batch\n", maker.c_str(), kind);
      std::filesystem::remove_all(root);
      return 1;
    }
  }

  std::vector<std::pair<std::string, std::string>> tools{
      {"tool", setting("FTSD_TOOL", FTSD_TOOL)}};
#ifdef FTSD_TOOL_FFTW
  tools.emplace_back("fftw", setting("FTSD_TOOL_FFTW", FTSD_TOOL_FFTW));
#endif
  std::vector<std::string> extra;
  std::istringstream words(setting("FTSD_BENCH_TOOL_ARGS", ""));
  for (std::string w; words >> w;) extra.push_back(w);

  for (const char* kind : {"survey", "library"}) {
    for (const auto& [label, binary] : tools) {
      benchmark::RegisterBenchmark((std::string(kind) + "/" + label).c_str(), whole_run,
                                   std::vector<std::string>{binary}, root / kind)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      if (!extra.empty()) {
        std::vector<std::string> args{binary};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string name = std::string(kind) + "/" + label;
        for (const std::string& w : extra) name += "_" + w;
        benchmark::RegisterBenchmark(name.c_str(), whole_run, args, root / kind)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  for (const char* kind : {"survey", "library"}) {
    benchmark::RegisterBenchmark((std::string(kind) + "/tool_default_vs_j1").c_str(), default_versus_one_worker,
                                 tools.front().second, root / kind)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
