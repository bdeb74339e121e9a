#include "transform/fft.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/errors.h"
#include "transform/fft_kernels.h"
#include "transform/fft_paths.h"

namespace transform {

namespace {

constexpr double pi = 3.141592653589793;

struct Rotation {
  double re;
  double im;
};

// The stage rotation w = cos(pi/le1) - i * isign * sin(pi/le1).
Rotation stage_rotation(std::int64_t le1, std::int32_t isign) {
  const double angle = pi / static_cast<double>(le1);
  return {std::cos(angle), -(static_cast<double>(isign) * std::sin(angle))};
}

// The next twiddle of a stage: u = u * w.
inline void advance(double& ur, double& ui, const Rotation& w) {
  const double nr = ur * w.re - ui * w.im;
  const double ni = ur * w.im + ui * w.re;
  ur = nr;
  ui = ni;
}

// t = bottom * u; bottom = top - t; top = top + t.
inline void butterfly(double* top, double* bottom, double ur, double ui) {
  const double br = bottom[0];
  const double bi = bottom[1];
  const double tr = br * ur - bi * ui;
  const double ti = br * ui + bi * ur;
  const double ar = top[0];
  const double ai = top[1];
  bottom[0] = ar - tr;
  bottom[1] = ai - ti;
  top[0] = ar + tr;
  top[1] = ai + ti;
}

// The classic index walk: for i < j exchange elements i and j, where j runs
// through the bit-reversed counterparts of i.
void bit_reverse_walk(double* a, std::int64_t n) {
  const std::int64_t half = n / 2;
  std::int64_t j = 0;
  for (std::int64_t i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(a[2 * i], a[2 * j]);
      std::swap(a[2 * i + 1], a[2 * j + 1]);
    }
    std::int64_t k = half;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

// The transform in the reference's own order, twiddles made as it goes:
// short lengths, and calls the twiddle lists cannot serve (lengths beyond
// 2^17, an isign other than +-1, or a rounding mode other than to-nearest,
// under which the lists would have been made differently).
void fft_plain(double* a, std::int32_t m, std::int64_t n, std::int32_t isign) {
  bit_reverse_walk(a, n);
  for (std::int32_t l = 1; l <= m; ++l) {
    const std::int64_t le1 = std::int64_t{1} << (l - 1);
    const Rotation w = stage_rotation(le1, isign);
    double ur = 1.0;
    double ui = 0.0;
    for (std::int64_t j = 0; j < le1; ++j) {
      for (std::int64_t i = j; i < n; i += 2 * le1) butterfly(a + 2 * i, a + 2 * (i + le1), ur, ui);
      advance(ur, ui, w);
    }
  }
}

FftPath best_path() {
  for (FftPath path : {FftPath::avx512, FftPath::avx2, FftPath::sse2}) {
    if (fft_path_available(path)) return path;
  }
  return FftPath::scalar;
}

}  // namespace

void fft_stage_twiddles(double* out, std::int64_t le1, std::int32_t isign) {
  const Rotation w = stage_rotation(le1, isign);
  double ur = 1.0;
  double ui = 0.0;
  for (std::int64_t j = 0; j < le1; ++j) {
    out[2 * j] = ur;
    out[2 * j + 1] = ui;
    advance(ur, ui, w);
  }
}

FftTwiddles::FftTwiddles() : FftTwiddles(2 * capacity) {}

const double* FftTwiddles::forward_lists(std::int64_t le1_max) {
  if (listed_.load(std::memory_order_acquire) >= le1_max) return lists_;
  const std::lock_guard<std::mutex> lock(extending_);
  for (std::int64_t le1 = 2 * listed_.load(std::memory_order_relaxed); le1 <= le1_max; le1 *= 2) {
    double* list = lists_ + 2 * (le1 - 8);
    const Rotation w = stage_rotation(le1, +1);
    double ur = 1.0;
    double ui = 0.0;
    for (std::int64_t j = 0; j < le1; ++j) {
      double* block = list + 2 * (j & ~std::int64_t{7});
      block[j & 7] = ur;
      block[8 + (j & 7)] = ui;
      advance(ur, ui, w);
    }
    listed_.store(le1, std::memory_order_release);
  }
  return lists_;
}

const char* fft_path_name(FftPath path) {
  switch (path) {
    case FftPath::scalar:
      return "scalar";
    case FftPath::sse2:
      return "sse2";
    case FftPath::avx2:
      return "avx2";
    case FftPath::avx512:
      return "avx512";
  }
  return "?";
}

bool fft_path_available(FftPath path) {
  switch (path) {
    case FftPath::scalar:
      return true;
#if defined(__x86_64__) || defined(_M_X64)
    case FftPath::sse2:
      return true;
    case FftPath::avx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
    case FftPath::avx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

FftPath fft_default_path() {
  static const FftPath path = best_path();
  return path;
}

void fft_on_path(FftPath path, std::complex<double>* data, std::int32_t m, std::int32_t n,
                 std::int32_t isign, FftTwiddles& twiddles) {
  if (m < 0 || m > 30 || n != (std::int32_t{1} << m)) {
    throw core::ArgumentError("A transform of " + std::to_string(n) + " points with m = " + std::to_string(m) +
                              ": the length must be 2^m, m from 0 to 30");
  }
  // Array-oriented access to std::complex: real part, then imaginary part.
  double* a = reinterpret_cast<double*>(data);
  const std::int64_t le1_max = std::int64_t{1} << (m - 1 > 0 ? m - 1 : 0);
  if (m < fft_kernels::min_log_length || le1_max > twiddles.max_half_span() ||
      (isign != 1 && isign != -1) || std::fegetround() != FE_TONEAREST) {
    fft_plain(a, m, n, isign);
    return;
  }

  fft_kernels::Job job;
  job.a = a;
  job.m = m;
  job.backward = isign == -1;
  job.lists = twiddles.forward_lists(le1_max);
  for (std::int64_t le1 = 1; le1 <= 4; le1 *= 2) fft_stage_twiddles(job.small + 2 * (le1 - 1), le1, isign);

  if (!fft_path_available(path)) path = FftPath::scalar;
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case FftPath::sse2:
      fft_kernels::run_sse2(job);
      return;
    case FftPath::avx2:
      fft_kernels::run_avx2(job);
      return;
    case FftPath::avx512:
      fft_kernels::run_avx512(job);
      return;
#endif
    default:
      fft_kernels::run_scalar(job);
      return;
  }
}

void fft(std::complex<double>* data, std::int32_t m, std::int32_t n, std::int32_t isign,
         FftTwiddles& twiddles) {
  fft_on_path(fft_default_path(), data, m, n, isign, twiddles);
}

}  // namespace transform
