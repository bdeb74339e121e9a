// Floating-point failures. Invalid operations, divisions by zero and
// overflows are found from the status flags and thrown as their M report;
// every conversion of a real to an integer is checked. Loops over the points
// clear the flags once before and test them once after (fpcheck), and find
// the failures that matter inside the loop by explicit tests on the values
// (the helpers at the end), so that the report, and its order against the
// explicit checks, is the one an element-by-element test would give.
#pragma once

#include <cstdint>

namespace core {

// Clears the floating-point status flags of the calling thread.
void fpclear();
// Throws core::MathError, numbered 6103, 6104 or 6101 (core/report_numbers.h),
// if a division by zero, an overflow or an invalid operation has been raised
// since the flags were last cleared (in that order of precedence: an invalid
// operation usually follows from an infinity that one of the other two
// produced).
void fpcheck();
// As fpcheck, with an overflow and an invalid operation that explicit tests
// on the values found counted as raised flags.
void fpcheck_with(bool overflow, bool invalid);
// Clears the flags and throws core::MathError numbered `number`.
[[noreturn]] void fpfail(int number);

// Integer part (truncation toward zero) of a real as a 32-bit integer. A
// pending flag is reported first; a NaN or a value outside the 32-bit range
// throws core::MathError numbered 6101.
std::int32_t itrunc(double value);

// The natural logarithm with its failures reported as the hardware raises
// them (as core::MathError): the logarithm of zero is a division by zero
// (6103), of a negative number or NaN an invalid operation (6101). Checked
// explicitly, since not every math library raises these flags.
double checked_log(double value);

// The real power function base ** exponent; its library errors throw
// core::MathError: "**: DOMAIN error" (6201), "**: SING error" (6202),
// "**: OVERFLOW error" (6203). Underflow gives zero or a subnormal result
// silently; the flags are clear on return.
double checked_pow(double base, double exponent);

// True when itrunc(value) would succeed (ignoring pending flags).
inline bool fits_int32(double value) { return value > -2147483649.0 && value < 2147483648.0; }

}  // namespace core
