#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "transform/fft.h"
#include "transform/fft_paths.h"
#include "support/fft_reference.h"

namespace {

transform::FftTwiddles tw;

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

constexpr long double long_pi = 3.141592653589793238462643383279502884L;

std::vector<Complex> random_sequence(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<Complex> v(n);
  for (Complex& c : v) c = {dist(gen), dist(gen)};
  return v;
}

// The direct sum for output element k (from 0), in long double; the angle
// index j*k is reduced modulo n so that every root comes from one table.
class DirectSum {
 public:
  DirectSum(std::size_t n, std::int32_t isign) : roots_(n) {
    for (std::size_t r = 0; r < n; ++r) {
      const long double angle = 2.0L * long_pi * static_cast<long double>(r) / static_cast<long double>(n);
      roots_[r] = {std::cos(angle), -static_cast<long double>(isign) * std::sin(angle)};
    }
  }
  LongComplex operator()(const std::vector<Complex>& a, std::size_t k) const {
    const std::size_t n = roots_.size();
    LongComplex sum = 0.0L;
    for (std::size_t j = 0; j < n; ++j) {
      sum += LongComplex(a[j].real(), a[j].imag()) * roots_[(j * k) % n];
    }
    return sum;
  }

 private:
  std::vector<LongComplex> roots_;
};

// Rounding bound for a transform of length n of values below 1 in modulus:
// the twiddle recurrence of a stage drifts by up to about n/2 roundings, on
// output values of about sqrt(n). Observed errors stay near a quarter of it.
double tolerance(std::size_t n) {
  const double size = static_cast<double>(n);
  return 2e-16 * size * std::sqrt(size) + 1e-15;
}

double distance(const Complex& a, const LongComplex& b) {
  return static_cast<double>(std::abs(LongComplex(a.real(), a.imag()) - b));
}

TEST(Fft, AgreesWithDirectSumForEveryLengthUpTo1024) {
  for (std::int32_t m = 0; m <= 10; ++m) {
    const std::size_t n = std::size_t{1} << m;
    for (std::int32_t isign : {+1, -1}) {
      const std::vector<Complex> input = random_sequence(n, 100 + static_cast<std::uint32_t>(m));
      std::vector<Complex> a = input;
      transform::fft(a.data(), m, static_cast<std::int32_t>(n), isign, tw);
      const DirectSum direct(n, isign);
      double worst = 0.0;
      for (std::size_t k = 0; k < n; ++k) worst = std::max(worst, distance(a[k], direct(input, k)));
      EXPECT_LE(worst, tolerance(n)) << "n=" << n << " isign=" << isign;
    }
  }
}

TEST(Fft, AgreesWithDirectSumAtSampledElementsOfTheLongestLength) {
  constexpr std::int32_t m = 17;
  constexpr std::size_t n = std::size_t{1} << m;
  const std::vector<Complex> input = random_sequence(n, 7);
  for (std::int32_t isign : {+1, -1}) {
    std::vector<Complex> a = input;
    transform::fft(a.data(), m, static_cast<std::int32_t>(n), isign, tw);
    const DirectSum direct(n, isign);
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000},
                          n / 4 - 1, n / 2 - 1, n / 2, n / 2 + 1, n - 2, n - 1, std::size_t{98765}}) {
      EXPECT_LE(distance(a[k], direct(input, k)), tolerance(n)) << "k=" << k << " isign=" << isign;
    }
  }
}

TEST(Fft, LengthOneAndTwo) {
  for (std::int32_t isign : {+1, -1}) {
    Complex one[1] = {{3.25, -1.5}};
    transform::fft(one, 0, 1, isign, tw);
    EXPECT_EQ(one[0], Complex(3.25, -1.5));

    Complex two[2] = {{1.5, -2.0}, {0.25, 4.0}};
    transform::fft(two, 1, 2, isign, tw);
    EXPECT_EQ(two[0], Complex(1.75, 2.0));
    EXPECT_EQ(two[1], Complex(1.25, -6.0));
  }
}

TEST(Fft, ImpulsesAndConstants) {
  for (std::int32_t m = 0; m <= 17; ++m) {
    const std::int32_t n = std::int32_t{1} << m;
    const auto size = static_cast<std::size_t>(n);
    for (std::int32_t isign : {+1, -1}) {
      // Unit impulse at element 1: all ones, exactly.
      std::vector<Complex> a(size, 0.0);
      a[0] = 1.0;
      transform::fft(a.data(), m, n, isign, tw);
      for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(a[k], Complex(1.0, 0.0)) << "n=" << n << " k=" << k;

      // All ones: n at element 1, exactly, and zeros elsewhere.
      std::fill(a.begin(), a.end(), Complex(1.0, 0.0));
      transform::fft(a.data(), m, n, isign, tw);
      EXPECT_EQ(a[0], Complex(static_cast<double>(n), 0.0));
      double worst = 0.0;
      for (std::size_t k = 1; k < size; ++k) worst = std::max(worst, std::abs(a[k]));
      EXPECT_LE(worst, tolerance(size)) << "n=" << n;

      // Impulse at element 2: exp(-isign 2 pi i k / n) at element k + 1.
      if (n < 2) continue;
      std::fill(a.begin(), a.end(), Complex(0.0, 0.0));
      a[1] = 1.0;
      transform::fft(a.data(), m, n, isign, tw);
      worst = 0.0;
      for (std::size_t k = 0; k < size; ++k) {
        const long double angle = 2.0L * long_pi * static_cast<long double>(k) / static_cast<long double>(n);
        const LongComplex expected(std::cos(angle), -static_cast<long double>(isign) * std::sin(angle));
        worst = std::max(worst, distance(a[k], expected));
      }
      EXPECT_LE(worst, tolerance(size)) << "n=" << n << " isign=" << isign;
    }
  }
}

TEST(Fft, ForwardThenBackwardMultipliesByLength) {
  for (std::int32_t m : {1, 2, 6, 11, 17}) {
    const std::int32_t n = std::int32_t{1} << m;
    const std::vector<Complex> input = random_sequence(static_cast<std::size_t>(n), 31);
    std::vector<Complex> a = input;
    transform::fft(a.data(), m, n, +1, tw);
    transform::fft(a.data(), m, n, -1, tw);
    double worst = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      worst = std::max(worst, std::abs(a[k] / static_cast<double>(n) - input[k]));
    }
    EXPECT_LE(worst, 2e-16 * n + 1e-15) << "n=" << n;
  }
}

bool same_bits(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(Complex) * a.size()) == 0;
}

// Random values with signed zeros among them, and negative real parts with
// imaginary parts -0: their sums keep an imaginary -0 through every stage,
// whose sign then depends on the exact operations (a twiddle imaginary part
// of +0 or -0 included).
std::vector<std::vector<Complex>> bit_test_inputs(std::size_t n) {
  std::vector<Complex> dense = random_sequence(n, 5);
  for (std::size_t i = 0; i < n; i += 3) dense[i] = {(i % 2 != 0) ? -0.0 : 0.0, dense[i].imag()};
  for (std::size_t i = 0; i < n; i += 7) dense[i] = {dense[i].real(), -0.0};
  std::vector<Complex> negative = random_sequence(n, 6);
  for (Complex& c : negative) c = {-1.0 - std::abs(c.real()), -0.0};
  return {dense, negative};
}

// Each instruction-set path must reproduce the plain loop bit for bit, for
// every length up to the longest the pipeline runs and both signs. Each path
// has its own twiddle storage, filled as the lengths grow and reused in the
// second direction.
TEST(Fft, EveryPathIsBitIdenticalToTheReferenceLoop) {
  constexpr std::int32_t longest = 17;
  const std::vector<std::vector<Complex>> inputs = bit_test_inputs(std::size_t{1} << longest);
  std::vector<transform::FftPath> paths;
  for (transform::FftPath path : transform::fft_all_paths) {
    if (transform::fft_path_available(path)) paths.push_back(path);
    else std::printf("[ skipped  ] path %s: not available here\n", transform::fft_path_name(path));
  }
  std::vector<transform::FftTwiddles> storage(paths.size());
  for (std::int32_t isign : {+1, -1}) {
    for (std::int32_t m = 0; m <= longest; ++m) {
      const std::int32_t n = std::int32_t{1} << m;
      for (std::size_t which = 0; which < inputs.size(); ++which) {
        std::vector<Complex> reference(inputs[which].begin(), inputs[which].begin() + n);
        const std::vector<Complex> original = reference;
        transform::fft_reference(reference.data(), m, n, isign);
        for (std::size_t p = 0; p < paths.size(); ++p) {
          std::vector<Complex> mine = original;
          transform::fft_on_path(paths[p], mine.data(), m, n, isign, storage[p]);
          EXPECT_TRUE(same_bits(mine, reference))
              << transform::fft_path_name(paths[p]) << " n=" << n << " isign=" << isign << " input " << which;
        }
      }
    }
  }
}

// fft() itself (the default path) with one storage shared by lengths in a
// mixed order; 2^18 also runs a stage too long for the twiddle lists.
TEST(Fft, BitIdenticalToTheReferenceLoopInAnyCallOrder) {
  const std::vector<Complex> input = bit_test_inputs(std::size_t{1} << 18)[0];
  transform::FftTwiddles own;
  for (std::int32_t m : {12, 7, 18, 17, 6, 13, 5, 16, 17}) {
    for (std::int32_t isign : {-1, +1}) {
      const std::int32_t n = std::int32_t{1} << m;
      std::vector<Complex> mine(input.begin(), input.begin() + n);
      std::vector<Complex> reference = mine;
      transform::fft(mine.data(), m, n, isign, own);
      transform::fft_reference(reference.data(), m, n, isign);
      EXPECT_TRUE(same_bits(mine, reference)) << "n=" << n << " isign=" << isign;
    }
  }
}

// One storage shared by threads that need its lists in different orders
// at once (as the workers of a run do): every result is still the
// reference loop's. The thread sanitizer build checks the sharing itself.
TEST(Fft, SharedStorageServesSeveralThreadsAtOnce) {
  const std::vector<Complex> input = bit_test_inputs(std::size_t{1} << 17)[0];
  std::vector<std::vector<Complex>> reference(18);
  for (std::int32_t m = 0; m <= 17; ++m) {
    reference[m].assign(input.begin(), input.begin() + (std::int32_t{1} << m));
    transform::fft_reference(reference[m].data(), m, std::int32_t{1} << m, +1);
  }
  transform::FftTwiddles shared;
  const std::vector<std::vector<std::int32_t>> orders = {
      {17, 16, 3, 12}, {5, 9, 13, 17}, {14, 17, 8, 15}, {11, 17, 16, 10}};
  std::vector<int> mismatches(orders.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < orders.size(); ++t) {
    threads.emplace_back([&, t] {
      for (std::int32_t m : orders[t]) {
        std::vector<Complex> mine(input.begin(), input.begin() + (std::int32_t{1} << m));
        transform::fft(mine.data(), m, std::int32_t{1} << m, +1, shared);
        if (!same_bits(mine, reference[m])) ++mismatches[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t t = 0; t < orders.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// Backward twiddles are derived from the forward lists: real parts equal,
// imaginary parts 0 - forward (an exact negation, except that a zero stays
// +0, as the backward recurrence makes it).
TEST(Fft, BackwardTwiddlesAreTheExactConjugatesOfForwardOnes) {
  std::vector<double> forward(2 * transform::FftTwiddles::capacity);
  std::vector<double> backward(forward.size());
  for (std::int64_t le1 = 1; le1 <= transform::FftTwiddles::capacity; le1 *= 2) {
    transform::fft_stage_twiddles(forward.data(), le1, +1);
    transform::fft_stage_twiddles(backward.data(), le1, -1);
    std::int64_t mismatches = 0;
    for (std::int64_t j = 0; j < le1; ++j) {
      const double derived[2] = {forward[2 * j], 0.0 - forward[2 * j + 1]};
      if (std::memcmp(derived, &backward[2 * j], sizeof derived) != 0) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "le1=" << le1;
  }
}

// Calls the twiddle lists cannot serve still match the reference loop: a
// rounding mode other than to-nearest (the lists were made to-nearest) and
// an isign other than +-1.
TEST(Fft, BitIdenticalUnderOtherRoundingModesAndSigns) {
  constexpr std::int32_t m = 11;
  constexpr std::int32_t n = std::int32_t{1} << m;
  const std::vector<Complex> input = bit_test_inputs(n)[0];
  transform::FftTwiddles own;
  struct Case {
    int rounding;
    std::int32_t isign;
  };
  for (const Case& c : {Case{FE_UPWARD, +1}, Case{FE_DOWNWARD, -1}, Case{FE_TOWARDZERO, +1},
                        Case{FE_TONEAREST, 2}, Case{FE_TONEAREST, 0}}) {
    for (transform::FftPath path : transform::fft_all_paths) {
      if (!transform::fft_path_available(path)) continue;
      std::vector<Complex> warm = input;  // lists made to-nearest before the mode changes
      transform::fft_on_path(path, warm.data(), m, n, +1, own);
      std::vector<Complex> mine = input;
      std::vector<Complex> reference = input;
      ASSERT_EQ(std::fesetround(c.rounding), 0);
      transform::fft_on_path(path, mine.data(), m, n, c.isign, own);
      transform::fft_reference(reference.data(), m, n, c.isign);
      std::fesetround(FE_TONEAREST);
      EXPECT_TRUE(same_bits(mine, reference))
          << transform::fft_path_name(path) << " rounding=" << c.rounding << " isign=" << c.isign;
    }
  }
}

// A length that is not 2^m, or an m out of range, is refused loudly before
// the array is touched, on every path.
TEST(Fft, InconsistentLengthThrowsAndLeavesTheArrayAlone) {
  const std::vector<Complex> input = random_sequence(64, 9);
  struct Bad {
    std::int32_t m;
    std::int32_t n;
  };
  for (const Bad& bad : {Bad{3, 6}, Bad{2, 8}, Bad{-1, 1}, Bad{31, 64}, Bad{0, 0}, Bad{4, -16}}) {
    for (const transform::FftPath path : transform::fft_all_paths) {
      std::vector<Complex> a = input;
      EXPECT_THROW(transform::fft_on_path(path, a.data(), bad.m, bad.n, +1, tw), core::ArgumentError)
          << "m=" << bad.m << " n=" << bad.n;
      EXPECT_EQ(a, input) << "m=" << bad.m << " n=" << bad.n;
    }
    std::vector<Complex> a = input;
    EXPECT_THROW(transform::fft(a.data(), bad.m, bad.n, +1, tw), core::ArgumentError);
    EXPECT_EQ(a, input);
  }
}

}  // namespace
