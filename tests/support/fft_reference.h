// The plain radix-2 transform loop, kept as the reference that `fft` must
// match bit for bit (tests) and that its speed is measured against
// (benchmarks). The tool itself calls `fft`.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>

namespace transform {

// Same contract as fft(), for n = 2^m only (other arguments are not
// guarded): bit reversal by the index walk, then m stages whose twiddle runs
// through u <- u * w from 1, one butterfly group after another.
inline void fft_reference(std::complex<double>* data, std::int32_t m, std::int32_t n,
                          std::int32_t isign) {
  constexpr double pi = 3.141592653589793;
  double* a = reinterpret_cast<double*>(data);
  // Element k (counted from 1) is a[2k-2] (real part), a[2k-1] (imaginary).
  auto re = [a](std::int64_t k) -> double& { return a[2 * k - 2]; };
  auto im = [a](std::int64_t k) -> double& { return a[2 * k - 1]; };

  const std::int64_t nv2 = n / 2;
  std::int64_t j = 1;
  for (std::int64_t i = 1; i <= n - 1; ++i) {
    if (i < j) {
      const double tr = re(j);
      const double ti = im(j);
      re(j) = re(i);
      im(j) = im(i);
      re(i) = tr;
      im(i) = ti;
    }
    std::int64_t k = nv2;
    while (k < j) {
      j = j - k;
      k = k / 2;
    }
    j = j + k;
  }

  for (std::int32_t l = 1; l <= m; ++l) {
    const std::int64_t le = std::int64_t{1} << l;
    const std::int64_t le1 = le / 2;
    double ur = 1.0;
    double ui = 0.0;
    const double angle = pi / static_cast<double>(le1);
    const double wr = std::cos(angle);
    const double wi = -(static_cast<double>(isign) * std::sin(angle));
    for (std::int64_t jj = 1; jj <= le1; ++jj) {
      for (std::int64_t i = jj; i <= n; i += le) {
        const std::int64_t ip = i + le1;
        const double tr = re(ip) * ur - im(ip) * ui;
        const double ti = re(ip) * ui + im(ip) * ur;
        re(ip) = re(i) - tr;
        im(ip) = im(i) - ti;
        re(i) = re(i) + tr;
        im(i) = im(i) + ti;
      }
      const double nr = ur * wr - ui * wi;
      const double ni = ur * wi + ui * wr;
      ur = nr;
      ui = ni;
    }
  }
}

}  // namespace transform
