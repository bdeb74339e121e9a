// The working storage of reductions: made by the caller and reused for
// every spectrum. A workspace of a fixed size makes its storage once (the
// parameter-file run: nothing is allocated per spectrum); a growing one makes it
// as large as the largest spectrum and transform it has served (the
// library: memory grows with the spectrum and nothing else). One workspace
// serves one thread at a time; two workspaces share nothing.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/capacity.h"
#include "core/spectrum.h"
#include "transform/fft.h"

namespace reduce {

class Workspace {
 public:
  // Most points of a growing workspace's arrays: the longest transform the
  // engine sizes (2^30) and more input points than any spectrum file holds.
  static constexpr std::int32_t growing_limit = 1 << 30;

  // Storage for `points` points in every array, made now, with twiddle
  // storage of its own.
  explicit Workspace(std::int32_t points = core::max_points);
  // The same, sharing the caller's twiddle storage (which outlives it) with
  // other workspaces, as the workers of one run do.
  explicit Workspace(transform::FftTwiddles& shared, std::int32_t points = core::max_points);
  // Storage made on demand for each spectrum, up to growing_limit points.
  static std::unique_ptr<Workspace> growing();
  // Storage made on demand, up to `limit` points: a plan longer than that
  // is refused as by a fixed workspace of that size.
  struct GrowTo {
    std::int32_t limit;
  };
  explicit Workspace(GrowTo grow);
  bool grows() const { return grows_; }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The most points an array may hold: a plan whose transforms are longer
  // is refused.
  std::int32_t limit() const { return limit_; }
  // Makes the input arrays hold at least n points (a fixed workspace holds
  // its size already; n beyond limit() is the caller's fault).
  void make_room_for_input(std::size_t n);
  // Makes the transform array hold at least `transform_points` points and
  // the output arrays `output_points`; a growing workspace also keeps the
  // twiddle lists of transforms of that length.
  void make_room_for_transforms(std::size_t transform_points, std::size_t output_points);

  // The input spectrum's storage (wavenumbers, absorbance then transmittance).
  core::Spectrum& input() { return input_; }
  std::span<double> xout() { return {xout_.get(), output_size_}; }
  std::span<double> yout() { return {yout_.get(), output_size_}; }
  // The forward grid, then the interferogram.
  std::span<std::complex<double>> work() { return {work_.get(), transform_size_}; }
  transform::FftTwiddles& twiddles() { return *twiddles_; }

 private:
  Workspace(transform::FftTwiddles* shared, std::int32_t points, std::int32_t limit, bool grows);

  std::unique_ptr<double[]> xin_;
  std::unique_ptr<double[]> yin_;
  std::unique_ptr<double[]> xout_;
  std::unique_ptr<double[]> yout_;
  // Storage only: complex<double> is an implicit-lifetime type, and leaving
  // it unconstructed spares writing memory that every step overwrites.
  struct Release {
    void operator()(std::complex<double>* p) const { ::operator delete(p); }
  };
  std::unique_ptr<std::complex<double>, Release> work_;
  std::unique_ptr<transform::FftTwiddles> own_twiddles_;
  transform::FftTwiddles* twiddles_;
  std::int32_t limit_;
  bool grows_;
  std::size_t input_size_ = 0;
  std::size_t transform_size_ = 0;
  std::size_t output_size_ = 0;
  core::Spectrum input_;
};

}  // namespace reduce
