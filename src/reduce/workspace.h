// The working storage of reductions: made once by the caller and reused for
// every spectrum (nothing is allocated per spectrum). One workspace serves
// one thread at a time; two workspaces share nothing.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>

#include "core/capacity.h"
#include "core/spectrum.h"
#include "transform/fft.h"

namespace reduce {

class Workspace {
 public:
  static constexpr std::int32_t capacity = core::max_points;

  Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The input spectrum's storage (wavenumbers, absorbance then transmittance).
  core::Spectrum& input() { return input_; }
  std::span<double> xout() { return {xout_.get(), capacity}; }
  std::span<double> yout() { return {yout_.get(), capacity}; }
  // The forward grid, then the interferogram.
  std::span<std::complex<double>> work() { return {work_.get(), capacity}; }
  transform::FftTwiddles& twiddles() { return twiddles_; }

 private:
  std::unique_ptr<double[]> xin_;
  std::unique_ptr<double[]> yin_;
  std::unique_ptr<double[]> xout_;
  std::unique_ptr<double[]> yout_;
  // Storage only: complex<double> is an implicit-lifetime type, and leaving
  // it unconstructed spares writing 2 MiB that every step overwrites.
  struct Release {
    void operator()(std::complex<double>* p) const { ::operator delete(p); }
  };
  std::unique_ptr<std::complex<double>, Release> work_;
  transform::FftTwiddles twiddles_;
  core::Spectrum input_;
};

}  // namespace reduce
