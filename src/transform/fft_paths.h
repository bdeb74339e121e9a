// Choice of the instruction set the transform runs on. fft() takes the
// fastest one the processor offers; tests and benchmarks force each.
#pragma once

#include <complex>
#include <cstdint>

#include "transform/fft.h"

namespace transform {

enum class FftPath { scalar, sse2, avx2, avx512 };

inline constexpr FftPath fft_all_paths[] = {FftPath::scalar, FftPath::sse2, FftPath::avx2,
                                            FftPath::avx512};

const char* fft_path_name(FftPath path);

// Whether this build and processor can run the path (scalar: always).
bool fft_path_available(FftPath path);

// The path fft() runs.
FftPath fft_default_path();

// fft() on the given path; a path that is not available runs the scalar one.
void fft_on_path(FftPath path, std::complex<double>* a, std::int32_t m, std::int32_t n,
                 std::int32_t isign, FftTwiddles& twiddles);

// The twiddle list of one stage, as the transform's recurrence makes it:
// out[2j], out[2j+1] = u_j for j = 0 .. le1-1, u_0 = 1, u_{j+1} = u_j * w,
// w = cos(pi/le1) - i * isign * sin(pi/le1).
void fft_stage_twiddles(double* out, std::int64_t le1, std::int32_t isign);

}  // namespace transform
