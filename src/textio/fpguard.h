// Floating-point failures. Invalid operations, divisions by zero and
// overflows are detected from the status flags and end the run with their
// M report before anything else is printed or written; every conversion of
// a real to an integer is checked.
#pragma once

#include <cstdint>

namespace textio {

// Clears the floating-point status flags.
void fpclear();
// Ends the run with M6103, M6104 or M6101 if a division by zero, an
// overflow or an invalid operation has been raised since the flags were
// last cleared.
void fpcheck();

// Integer part (truncation toward zero) of a real as a 32-bit integer. A NaN
// or a value outside the 32-bit range ends the run with M6101 (after any
// earlier pending failure is reported).
std::int32_t itrunc(double value);

// The natural logarithm with its failures reported as the hardware raises
// them: the logarithm of zero is a division by zero (M6103), of a negative
// number or NaN an invalid operation (M6101). Checked explicitly, since not
// every math library raises these flags.
double checked_log(double value);

// The real power function base ** exponent with its library error reports:
// "**: DOMAIN error" (M6201), "**: SING error" (M6202), "**: OVERFLOW error"
// (M6203). Underflow gives zero or a subnormal result silently.
double realpow(double base, double exponent);

}  // namespace textio
