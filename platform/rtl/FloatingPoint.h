#pragma once
// The floating-point environment and the checked operations the system relies on where the
// platform's unmasked x87 would trap. Every hardware exception stays masked: a trap would crash
// the libraries that share the process, so the checks are made in code instead.

#include "platform/rtl/Types.h"

// x87 at extended (64-bit mantissa) precision, SSE and x87 rounding to nearest, every
// floating-point exception masked and the pending flags cleared.
void InitFloatingPoint();

// a / b; raises EZeroDivide for x / 0 with x not 0, EInvalidOp for 0 / 0, infinity / infinity
// or a NaN operand, EOverflow when finite operands give an infinite quotient.
long double CheckedDivide(long double a, long double b);
// Truncation towards zero: EInvalidOp when the value is NaN or beyond 64 bits, and for
// TruncToInteger ERangeError when it is beyond 32 bits.
Integer TruncToInteger(long double value);
Int64 TruncToInt64(long double value);
