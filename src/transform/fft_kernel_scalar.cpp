// The transform's kernel one element at a time: the portable path.
#include "transform/fft_kernel_impl.h"

namespace transform::fft_kernels {
namespace {

struct ScalarOps {
  using V = double;
  static constexpr int W = 1;
  static constexpr int max_group = 3;
  static V load(const double* p) { return *p; }
  static void store(double* p, V v) { *p = v; }
  static V add(V a, V b) { return a + b; }
  static V sub(V a, V b) { return a - b; }
  static V mul(V a, V b) { return a * b; }
  static V set1(double x) { return x; }
  static V zero() { return 0.0; }
  static void deinterleave(V a, V b, V& re, V& im) {
    re = a;
    im = b;
  }
  static void interleave(V re, V im, V& a, V& b) {
    a = re;
    b = im;
  }
  static void transpose(V*) {}
};

}  // namespace

void run_scalar(const Job& job) { run<ScalarOps>(job); }

}  // namespace transform::fft_kernels
