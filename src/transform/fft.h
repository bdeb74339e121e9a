// The complex radix-2 transform of the resolution reduction pipeline.
#pragma once

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>

namespace transform {

// Caller-owned twiddle storage of the transform, made once per run and
// reused by every call. It holds the forward twiddle lists of the stages of
// half-span 8 .. max_half_span() (at most capacity: lengths up to 2^17,
// 2 MiB), each made on first use by the stage's own recurrence; backward
// lists are derived from them exactly. A longer transform makes its
// factors as it goes, with the same results. One object may serve several
// threads at once: each list is made once, under a lock, and only read
// after.
class FftTwiddles {
 public:
  // Longest stage half-span whose twiddles are kept (2^16: lengths up to 2^17).
  static constexpr std::int64_t capacity = 65536;

  // Lists for every length up to 2^17.
  FftTwiddles();
  // Lists for the lengths up to max_length only: half-spans up to the
  // largest power of two not above max_length / 2, from 8 to
  // `largest_half_span` (a power of two; capacity unless a caller that
  // transforms longer arrays asks for more, and the memory: 32 bytes per
  // point of the longest transform).
  explicit FftTwiddles(std::int64_t max_length, std::int64_t largest_half_span = capacity);

  // Longest stage half-span whose twiddles are kept by this object.
  std::int64_t max_half_span() const { return max_half_span_; }

  // The lists of the stages of half-span 8 .. le1_max (a power of two from 8
  // to max_half_span()), made now where missing. The list of half-span h starts at
  // double 2 * (h - 8); within it, twiddles j = 8b .. 8b + 7 are stored as
  // eight real parts followed by eight imaginary parts.
  const double* forward_lists(std::int64_t le1_max);

 private:
  std::unique_ptr<double[]> storage_;
  double* lists_ = nullptr;     // storage_ aligned to 64 bytes
  std::atomic<std::int64_t> listed_{4};  // lists of half-spans 8 .. listed_ are made
  std::mutex extending_;
  std::int64_t max_half_span_ = capacity;
};

// Transforms a[0..n-1] in place, unscaled, for n = 2^m:
//   a[k] <- sum over j of a[j] * exp(-isign * 2 pi i * j * k / n).
// isign = +1 gives the negative exponent (forward), -1 the positive one.
//
// Each stage's twiddle factors come from the recurrence u <- u * w started
// at 1, with w from one cosine and one sine, and every butterfly forms the
// same products and sums as the plain reference loop: the results are
// bit-identical to it, only independent butterflies run several at a time
// (SIMD, chosen from what the processor offers) and in a cache-friendlier
// order. Allocation-free; reentrant with one FftTwiddles per thread.
//
// A call whose n is not 2^m, or whose m lies outside 0..30, throws
// core::ArgumentError and leaves the array unchanged.
void fft(std::complex<double>* a, std::int32_t m, std::int32_t n, std::int32_t isign,
         FftTwiddles& twiddles);

}  // namespace transform
