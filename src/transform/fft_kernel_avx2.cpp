// The transform's kernel four doubles at a time (AVX2; this file alone is
// compiled with -mavx2, and runs only where the processor reports AVX2).
#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

#include "transform/fft_kernel_impl.h"

namespace transform::fft_kernels {
namespace {

struct Avx2Ops {
  using V = __m256d;
  static constexpr int W = 4;
  static constexpr int max_group = 3;
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V set1(double x) { return _mm256_set1_pd(x); }
  static V zero() { return _mm256_setzero_pd(); }
  // a = (c0, c1), b = (c2, c3) as (re, im) pairs.
  static void deinterleave(V a, V b, V& re, V& im) {
    const V t0 = _mm256_permute2f128_pd(a, b, 0x20);  // c0 c2
    const V t1 = _mm256_permute2f128_pd(a, b, 0x31);  // c1 c3
    re = _mm256_unpacklo_pd(t0, t1);
    im = _mm256_unpackhi_pd(t0, t1);
  }
  static void interleave(V re, V im, V& a, V& b) {
    const V t0 = _mm256_unpacklo_pd(re, im);  // c0 c2
    const V t1 = _mm256_unpackhi_pd(re, im);  // c1 c3
    a = _mm256_permute2f128_pd(t0, t1, 0x20);
    b = _mm256_permute2f128_pd(t0, t1, 0x31);
  }
  static void transpose(V* r) {
    const V t0 = _mm256_unpacklo_pd(r[0], r[1]);
    const V t1 = _mm256_unpackhi_pd(r[0], r[1]);
    const V t2 = _mm256_unpacklo_pd(r[2], r[3]);
    const V t3 = _mm256_unpackhi_pd(r[2], r[3]);
    r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
};

}  // namespace

void run_avx2(const Job& job) { run<Avx2Ops>(job); }

}  // namespace transform::fft_kernels
#endif
