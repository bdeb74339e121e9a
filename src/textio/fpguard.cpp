#include "textio/fpguard.h"

#include <cmath>

#include "platform/platform.h"
#include "textio/stops.h"

namespace textio {

namespace {

[[noreturn]] void fpreport(int number) {
  platform::fp_clear();
  runerror('M', number, Stmt::read, "", report_message('M', number));
}

}  // namespace

void fpclear() { platform::fp_clear(); }

void fpcheck() {
  platform::FpFlags f = platform::fp_test();
  if (!f.any()) return;
  // An invalid operation usually follows from an infinity that a division
  // by zero or an overflow produced, so those two are reported first.
  if (f.divide_by_zero) fpreport(6103);
  if (f.overflow) fpreport(6104);
  fpreport(6101);
}

std::int32_t itrunc(double value) {
  fpcheck();
  if (!(value > -2147483649.0 && value < 2147483648.0)) fpreport(6101);
  return static_cast<std::int32_t>(value);
}

double checked_log(double value) {
  fpcheck();
  if (value == 0.0) fpreport(6103);
  if (!(value > 0.0)) fpreport(6101);
  const double result = std::log(value);
  fpcheck();
  return result;
}

double realpow(double base, double exponent) {
  fpcheck();
  if (std::isfinite(base) && std::isfinite(exponent)) {
    if (base < 0.0 && std::trunc(exponent) != exponent) matherror("**", 6201);
    if (base == 0.0 && exponent < 0.0) matherror("**", 6202);
  }
  double result = std::pow(base, exponent);
  if (std::isinf(result) && std::isfinite(base) && std::isfinite(exponent)) {
    platform::fp_clear();
    matherror("**", 6203);
  }
  // Underflow and inexact results are not failures.
  platform::fp_clear();
  return result;
}

}  // namespace textio
