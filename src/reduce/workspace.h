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

  // With twiddle storage of its own.
  Workspace();
  // Sharing the caller's twiddle storage (which outlives it) with other
  // workspaces, as the workers of one run do.
  explicit Workspace(transform::FftTwiddles& shared);
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The input spectrum's storage (wavenumbers, absorbance then transmittance).
  core::Spectrum& input() { return input_; }
  std::span<double> xout() { return {xout_.get(), capacity}; }
  std::span<double> yout() { return {yout_.get(), capacity}; }
  // The forward grid, then the interferogram.
  std::span<std::complex<double>> work() { return {work_.get(), capacity}; }
  transform::FftTwiddles& twiddles() { return *twiddles_; }

 private:
  explicit Workspace(transform::FftTwiddles* shared);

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
  std::unique_ptr<transform::FftTwiddles> own_twiddles_;
  transform::FftTwiddles* twiddles_;
  core::Spectrum input_;
};

}  // namespace reduce
