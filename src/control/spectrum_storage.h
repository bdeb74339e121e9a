// The run's working storage: fixed arrays that live for the whole run and
// are reused by every file (nothing is allocated per file).
#pragma once

#include <array>
#include <cstdint>

#include "transform/plan.h"

namespace control {

constexpr std::int32_t maxpts = 133000;

// Element k of a spectrum (counted from 1) is stored at index k - 1.
struct SpectrumStorage {
  std::array<double, maxpts> xin;   // input wavenumbers
  std::array<double, maxpts> yin;   // input absorbance, then transmittance
  std::array<double, maxpts> xu;    // grid wavenumbers
  std::array<double, maxpts> yu;    // transmittance on the forward grid
  std::array<double, maxpts> xout;  // output wavenumbers
  std::array<double, maxpts> yout;  // output transmittance, then absorbance
  std::int32_t npts;
  double dfin;
  transform::TransformPlan plan;
  double offset;
  std::int32_t num;
};

// The one instance, zeroed at program start.
SpectrumStorage& storage();

}  // namespace control
