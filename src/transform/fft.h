// The complex radix-2 transform of the resolution reduction pipeline.
#pragma once

#include <complex>
#include <cstdint>

namespace transform {

// Transforms a[0..n-1] in place, unscaled, for n = 2^m:
//   a[k] <- sum over j of a[j] * exp(-isign * 2 pi i * j * k / n).
// isign = +1 gives the negative exponent (forward), -1 the positive one.
//
// Each stage's twiddle factors come from the recurrence u <- u * w started
// at 1, with w from one cosine and one sine, and every butterfly forms the
// same products and sums as fft_reference(): the results are bit-identical
// to it, only independent butterflies run in a cache-friendlier order.
// Allocation-free; not reentrant (one static twiddle list).
//
// A call whose n is not 2^m, or whose m lies outside 0..30, leaves the array
// unchanged.
void fft(std::complex<double>* a, std::int32_t m, std::int32_t n, std::int32_t isign);

}  // namespace transform
