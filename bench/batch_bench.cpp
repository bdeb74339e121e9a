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
// far two threads of plain arithmetic overlap on the machine at the time;
// and with two `-j 1` runs at once, each on half the batch
// (<batch>/tool_default_vs_two_processes): the workers against two
// processes that share nothing.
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
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string setting(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  return v != nullptr && *v != '\0' ? v : fallback;
}

// Starts argv[0] with argv in dir, output to /dev/null: the child's process
// id, or -1 when it could not be started.
pid_t start(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_RDWR);
  if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
      chdir(dir.c_str()) != 0) {
    _exit(127);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

// Waits for a started child: its exit status, or -1 when it was not started
// or ended on a signal. Its resource usage goes to *usage when given.
int finish(pid_t pid, rusage* usage = nullptr) {
  if (pid < 0) return -1;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status)) return -1;
  if (usage != nullptr) *usage = ru;
  return WEXITSTATUS(status);
}

int run(const std::vector<std::string>& args, const std::filesystem::path& dir,
        rusage* usage = nullptr) {
  return finish(start(args, dir), usage);
}

// The two halves of a batch's list, each a batch of its own beside it
// (<batch>_half1, <batch>_half2): its part of the parameter file's names,
// links to those spectra, the same settings and its own output folder.
// False when the parameter file is not as make_batches writes it.
bool split_batch(const std::filesystem::path& batch) {
  namespace fs = std::filesystem;
  std::ifstream in(batch / "varnetto.dat", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto trimmed = [](const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \r");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \r") - first + 1);
  };
  const std::size_t digits = lines.empty() ? 0 : lines[0].find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos) return false;
  const std::size_t count = std::stoul(lines[0].substr(0, digits));
  if (count < 2 || lines.size() < count + 2) return false;
  const std::size_t halves[2][2] = {{1, count / 2 + 1}, {count / 2 + 1, count + 1}};
  for (int h = 0; h < 2; ++h) {
    const fs::path half = batch.string() + "_half" + std::to_string(h + 1);
    std::error_code error;
    fs::create_directories(half / trimmed(lines[count + 1]), error);
    if (error) return false;
    std::ofstream out(half / "varnetto.dat", std::ios::binary);
    out << (halves[h][1] - halves[h][0]) << lines[0].substr(digits) << '\n';
    for (std::size_t i = halves[h][0]; i < halves[h][1]; ++i) {
      fs::create_symlink(fs::absolute(batch / trimmed(lines[i])), half / trimmed(lines[i]), error);
      if (error) return false;
      out << lines[i] << '\n';
    }
    for (std::size_t i = count + 1; i < lines.size(); ++i) out << lines[i] << '\n';
    if (!out) return false;
  }
  return true;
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

// Runs `measured` and `reference` in turn, the order swapped every
// iteration so that a drift in the machine's speed touches both alike, and
// hands each iteration's two wall times to `paired`. The time is the
// measured run's; a run that fails skips the benchmark.
template <class Measured, class Reference, class Paired>
void take_turns(benchmark::State& state, Measured measured, Reference reference, Paired paired) {
  using clock = std::chrono::steady_clock;
  bool swap = false;
  for (auto _ : state) {
    double wall[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      const int which = swap ? 1 - k : k;
      const auto begin = clock::now();
      if (!(which == 0 ? measured() : reference())) {
        state.SkipWithError("the tool failed on the batch");
        return;
      }
      wall[which] = std::chrono::duration<double>(clock::now() - begin).count();
    }
    swap = !swap;
    state.SetIterationTime(wall[0]);
    paired(wall[0], wall[1]);
  }
}

// The tool's default run (one worker per core) and its `-j 1` run, taking
// turns, and after each pair the machine's two-thread slowdown. The
// counters give the `-j 1` run's wall time, the median of the paired
// ratios default / `-j 1` and the median slowdown while they were taken.
void default_versus_one_worker(benchmark::State& state, std::string binary, std::filesystem::path dir) {
  const std::vector<std::string> default_run{binary};
  const std::vector<std::string> one_worker{binary, "-j", "1"};
  std::vector<double> ratios, slowdowns;
  double one_worker_s = 0.0;
  take_turns(
      state, [&] { return run(default_run, dir) == 0; }, [&] { return run(one_worker, dir) == 0; },
      [&](double default_s, double j1_s) {
        one_worker_s += j1_s;
        ratios.push_back(default_s / j1_s);
        slowdowns.push_back(two_thread_slowdown());
      });
  if (ratios.empty() || state.error_occurred()) return;
  state.counters["j1_ms"] = benchmark::Counter(1000.0 * one_worker_s, benchmark::Counter::kAvgIterations);
  state.counters["default_over_j1"] = median(ratios);
  state.counters["two_thread_slowdown"] = median(slowdowns);
}

// The tool's default run on the whole batch, and two `-j 1` runs of it at
// once, each on one half of the list (split_batch), taking turns. Two
// processes overlap as far as the machine lets two threads overlap, with
// nothing shared: the default run should take no longer. The counters give
// the two processes' wall time and the median of the paired ratios
// default / two processes.
void default_versus_two_processes(benchmark::State& state, std::string binary, std::filesystem::path dir) {
  const std::filesystem::path halves[2] = {dir.string() + "_half1", dir.string() + "_half2"};
  const std::vector<std::string> default_run{binary};
  const std::vector<std::string> one_worker{binary, "-j", "1"};
  const auto both_halves = [&] {
    const pid_t first = start(one_worker, halves[0]);
    const pid_t second = start(one_worker, halves[1]);
    const bool first_ok = finish(first) == 0;
    return finish(second) == 0 && first_ok;
  };
  std::vector<double> ratios;
  double two_processes_s = 0.0;
  take_turns(
      state, [&] { return run(default_run, dir) == 0; }, both_halves,
      [&](double default_s, double halves_s) {
        two_processes_s += halves_s;
        ratios.push_back(default_s / halves_s);
      });
  if (ratios.empty() || state.error_occurred()) return;
  state.counters["two_processes_ms"] =
      benchmark::Counter(1000.0 * two_processes_s, benchmark::Counter::kAvgIterations);
  state.counters["default_over_two_processes"] = median(ratios);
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
    if (!split_batch(root / kind)) {
      std::fprintf(stderr, "batch_bench: could not split the %s batch in two\n", kind);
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
    benchmark::RegisterBenchmark((std::string(kind) + "/tool_default_vs_two_processes").c_str(),
                                 default_versus_two_processes, tools.front().second, root / kind)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
