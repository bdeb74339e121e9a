// Interface between the transform's dispatcher and its instruction-set
// kernels (one translation unit each, compiled with its own ISA flags).
#pragma once

#include <cstdint>

namespace transform::fft_kernels {

// Smallest length the kernels take: the bit reversal works on 8 x 8 tiles.
constexpr int min_log_length = 6;

struct Job {
  double* a;              // 2^m interleaved complex values
  int m;                  // min_log_length .. 17
  bool backward;          // isign = -1: twiddle imaginary parts are 0 - forward ones
  const double* lists;    // FftTwiddles::forward_lists layout, half-spans 8 .. 2^(m-1)
  double small[14];       // twiddles of half-spans 1, 2, 4 (this direction): u_j of
                          // half-span h at small[2(h-1+j)], small[2(h-1+j)+1]
};

void run_scalar(const Job& job);
#if defined(__x86_64__) || defined(_M_X64)
void run_sse2(const Job& job);
void run_avx2(const Job& job);
void run_avx512(const Job& job);
#endif

}  // namespace transform::fft_kernels
