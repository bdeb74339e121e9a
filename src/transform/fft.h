// The complex radix-2 transform of the resolution reduction pipeline.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>

namespace transform {

// Caller-owned twiddle storage of the transform: the factor lists of every
// stage up to the longest transform the pipeline runs (2^17 points), made
// once and reused by every call. One object serves one thread at a time.
class FftTwiddles {
 public:
  // Longest stage half-span whose twiddles are kept (2^16: lengths up to 2^17).
  static constexpr std::int64_t capacity = 65536;

  FftTwiddles();
  double* data() { return values_.get(); }

 private:
  std::unique_ptr<double[]> values_;
};

// Transforms a[0..n-1] in place, unscaled, for n = 2^m:
//   a[k] <- sum over j of a[j] * exp(-isign * 2 pi i * j * k / n).
// isign = +1 gives the negative exponent (forward), -1 the positive one.
//
// Each stage's twiddle factors come from the recurrence u <- u * w started
// at 1, with w from one cosine and one sine, and every butterfly forms the
// same products and sums as the plain reference loop: the results are
// bit-identical to it, only independent butterflies run in a
// cache-friendlier order. Allocation-free; reentrant with one FftTwiddles
// per thread.
//
// A call whose n is not 2^m, or whose m lies outside 0..30, leaves the array
// unchanged.
void fft(std::complex<double>* a, std::int32_t m, std::int32_t n, std::int32_t isign,
         FftTwiddles& twiddles);

}  // namespace transform
