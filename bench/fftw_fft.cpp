// transform::fft backed by FFTW, for the comparison build `ftsdegrade_fftw`
// only (never the shipped tool): same contract as transform/fft.h, i.e. in
// place, unscaled, isign = +1 -> exp(-i...) (FFTW_FORWARD), -1 -> exp(+i...)
// (FFTW_BACKWARD), and a call whose n is not 2^m (m in 0..30) leaves the
// array alone.
//
// Plans are made once per length and direction, FFTW_PATIENT, on a scratch
// array from fftw_malloc, and then run with fftw_execute_dft on the caller's
// array. Such plans may rely on the scratch array's SIMD alignment: a caller
// array of the same alignment is transformed in place, any other is copied
// through an aligned buffer of the calling thread. FTSD_FFTW_UNALIGNED=1
// plans with FFTW_UNALIGNED instead, and never copies.
//
// Wisdom is read at the first plan and written back (to a temporary file,
// then renamed over the old one) when planning added to it: the file named by
// FTSD_FFTW_WISDOM, else `ftsdegrade_fftw.wisdom` next to the executable.
//
// The FftTwiddles constructor is defined here as well: it lives in the same
// object file as the tool's own fft, and a second definition source for the
// class would make the linker pull that object (and its fft) in too.
#include <fftw3.h>
#include <unistd.h>

#include <complex>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "transform/fft.h"

namespace transform {

namespace {

struct Plan {
  fftw_plan plan = nullptr;
  int alignment = 0;  // fftw_alignment_of the planning array
};

struct PlanCache {
  std::mutex mutex;  // guards planning, the map and every FFTW planner call
  std::map<std::pair<std::int32_t, std::int32_t>, Plan> plans;
  bool wisdom_loaded = false;
  bool unaligned = false;
  std::string wisdom_path;
};

PlanCache& cache() {
  static PlanCache c;
  return c;
}

std::string default_wisdom_path() {
  if (const char* env = std::getenv("FTSD_FFTW_WISDOM"); env != nullptr && *env != '\0') {
    return env;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return (self.parent_path() / "ftsdegrade_fftw.wisdom").string();
  return "ftsdegrade_fftw.wisdom";
}

// The lines of a wisdom text in sorted order: FFTW may list the same
// wisdom in another order after an import.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Writes the planner's wisdom to path when it holds more than the file's.
// Best effort: a file that cannot be written only costs planning time later.
void save_wisdom_if_changed(const std::string& path) {
  char* now = fftw_export_wisdom_to_string();
  if (now == nullptr) return;
  std::string text(now);
  fftw_free(now);
  std::string old;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) old.append(chunk, got);
    std::fclose(f);
  }
  if (sorted_lines(old) == sorted_lines(text)) return;
  const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0) return;
  std::remove(temporary.c_str());
}

// Plan for length n and direction sign; made under the cache's mutex.
const Plan& plan_for(std::int32_t n, std::int32_t isign) {
  PlanCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.wisdom_loaded) {
    c.wisdom_loaded = true;
    const char* unaligned = std::getenv("FTSD_FFTW_UNALIGNED");
    c.unaligned = unaligned != nullptr && std::strcmp(unaligned, "1") == 0;
    c.wisdom_path = default_wisdom_path();
    fftw_import_wisdom_from_filename(c.wisdom_path.c_str());  // absent file: no wisdom yet
  }
  const auto key = std::make_pair(n, isign);
  auto it = c.plans.find(key);
  if (it != c.plans.end()) return it->second;

  Plan p;
  fftw_complex* scratch = fftw_alloc_complex(static_cast<std::size_t>(n));
  if (scratch == nullptr) std::abort();
  const unsigned flags = FFTW_PATIENT | (c.unaligned ? FFTW_UNALIGNED : 0u);
  p.plan = fftw_plan_dft_1d(n, scratch, scratch, isign > 0 ? FFTW_FORWARD : FFTW_BACKWARD, flags);
  p.alignment = c.unaligned ? -1 : fftw_alignment_of(reinterpret_cast<double*>(scratch));
  fftw_free(scratch);
  if (p.plan == nullptr) std::abort();
  save_wisdom_if_changed(c.wisdom_path);
  return c.plans.emplace(key, p).first->second;
}

// The calling thread's aligned copy buffer, at least n elements long.
fftw_complex* thread_buffer(std::size_t n) {
  struct Buffer {
    fftw_complex* data = nullptr;
    std::size_t size = 0;
    ~Buffer() { fftw_free(data); }
  };
  thread_local Buffer b;
  if (b.size < n) {
    fftw_free(b.data);
    b.data = fftw_alloc_complex(n);
    if (b.data == nullptr) std::abort();
    b.size = n;
  }
  return b.data;
}

}  // namespace

FftTwiddles::FftTwiddles() = default;

void fft(std::complex<double>* a, std::int32_t m, std::int32_t n, std::int32_t isign,
         FftTwiddles& /*twiddles*/) {
  if (m < 0 || m > 30 || n != (std::int32_t{1} << m)) return;
  const Plan& p = plan_for(n, isign);
  // std::complex<double> is layout-compatible with double[2], as is fftw_complex.
  auto* data = reinterpret_cast<fftw_complex*>(a);
  if (p.alignment < 0 || fftw_alignment_of(reinterpret_cast<double*>(a)) == p.alignment) {
    fftw_execute_dft(p.plan, data, data);
    return;
  }
  const auto bytes = sizeof(fftw_complex) * static_cast<std::size_t>(n);
  fftw_complex* buffer = thread_buffer(static_cast<std::size_t>(n));
  std::memcpy(buffer, data, bytes);
  fftw_execute_dft(p.plan, buffer, buffer);
  std::memcpy(data, buffer, bytes);
}

}  // namespace transform
