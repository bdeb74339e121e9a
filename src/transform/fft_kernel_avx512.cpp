// The transform's kernel eight doubles at a time (AVX-512F; this file alone
// is compiled with -mavx512f, and runs only where the processor reports it).
#if defined(__x86_64__) || defined(_M_X64)
// GCC 12's _mm512_undefined_pd (behind the unpack and shuffle intrinsics)
// initialises a variable from itself and draws -Wuninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "transform/fft_kernel_impl.h"

namespace transform::fft_kernels {
namespace {

struct Avx512Ops {
  using V = __m512d;
  static constexpr int W = 8;
  static constexpr int max_group = 3;
  static V load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V add(V a, V b) { return _mm512_add_pd(a, b); }
  static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V set1(double x) { return _mm512_set1_pd(x); }
  static V zero() { return _mm512_setzero_pd(); }
  static void deinterleave(V a, V b, V& re, V& im) {
    re = _mm512_permutex2var_pd(a, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), b);
    im = _mm512_permutex2var_pd(a, _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1), b);
  }
  static void interleave(V re, V im, V& a, V& b) {
    a = _mm512_permutex2var_pd(re, _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0), im);
    b = _mm512_permutex2var_pd(re, _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4), im);
  }
  static void transpose(V* r) {
    // Pairs of rows, then 128-bit lanes, then 256-bit halves.
    const V t0 = _mm512_unpacklo_pd(r[0], r[1]);
    const V t1 = _mm512_unpackhi_pd(r[0], r[1]);
    const V t2 = _mm512_unpacklo_pd(r[2], r[3]);
    const V t3 = _mm512_unpackhi_pd(r[2], r[3]);
    const V t4 = _mm512_unpacklo_pd(r[4], r[5]);
    const V t5 = _mm512_unpackhi_pd(r[4], r[5]);
    const V t6 = _mm512_unpacklo_pd(r[6], r[7]);
    const V t7 = _mm512_unpackhi_pd(r[6], r[7]);
    const V u0 = _mm512_shuffle_f64x2(t0, t2, 0x88);  // columns 0, 4 of rows 0..3
    const V u1 = _mm512_shuffle_f64x2(t0, t2, 0xDD);  // columns 2, 6
    const V u2 = _mm512_shuffle_f64x2(t1, t3, 0x88);  // columns 1, 5
    const V u3 = _mm512_shuffle_f64x2(t1, t3, 0xDD);  // columns 3, 7
    const V u4 = _mm512_shuffle_f64x2(t4, t6, 0x88);
    const V u5 = _mm512_shuffle_f64x2(t4, t6, 0xDD);
    const V u6 = _mm512_shuffle_f64x2(t5, t7, 0x88);
    const V u7 = _mm512_shuffle_f64x2(t5, t7, 0xDD);
    r[0] = _mm512_shuffle_f64x2(u0, u4, 0x88);
    r[4] = _mm512_shuffle_f64x2(u0, u4, 0xDD);
    r[2] = _mm512_shuffle_f64x2(u1, u5, 0x88);
    r[6] = _mm512_shuffle_f64x2(u1, u5, 0xDD);
    r[1] = _mm512_shuffle_f64x2(u2, u6, 0x88);
    r[5] = _mm512_shuffle_f64x2(u2, u6, 0xDD);
    r[3] = _mm512_shuffle_f64x2(u3, u7, 0x88);
    r[7] = _mm512_shuffle_f64x2(u3, u7, 0xDD);
  }
};

}  // namespace

void run_avx512(const Job& job) { run<Avx512Ops>(job); }

}  // namespace transform::fft_kernels
#endif
