// The transform's kernel two doubles at a time (SSE2, every x86-64).
#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>

#include "transform/fft_kernel_impl.h"

namespace transform::fft_kernels {
namespace {

struct Sse2Ops {
  using V = __m128d;
  static constexpr int W = 2;
  static constexpr int max_group = 3;
  static V load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, V v) { _mm_storeu_pd(p, v); }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V set1(double x) { return _mm_set1_pd(x); }
  static V zero() { return _mm_setzero_pd(); }
  static void deinterleave(V a, V b, V& re, V& im) {
    re = _mm_unpacklo_pd(a, b);
    im = _mm_unpackhi_pd(a, b);
  }
  static void interleave(V re, V im, V& a, V& b) {
    a = _mm_unpacklo_pd(re, im);
    b = _mm_unpackhi_pd(re, im);
  }
  static void transpose(V* r) {
    const V t = _mm_unpacklo_pd(r[0], r[1]);
    r[1] = _mm_unpackhi_pd(r[0], r[1]);
    r[0] = t;
  }
};

}  // namespace

void run_sse2(const Job& job) { run<Sse2Ops>(job); }

}  // namespace transform::fft_kernels
#endif
