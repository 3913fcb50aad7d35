// Decimal text of doubles and doubles of decimal text, correctly rounded.
// Two implementations of one contract: decimal_std.cpp (std::to_chars and
// std::from_chars) and decimal_libc.cpp (snprintf and strtod, for a C++
// library without the floating-point forms of those); the build picks one.
#pragma once

// The digits of v in fixed notation with d decimals (no exponent, a "-" for
// a negative value), rounded to nearest with ties to even on the exact
// binary value, as printf's "%.*f" in the C locale. Gives the end of what
// was written, or nullptr when [first, last) is too small.
char* fixed_chars(char* first, char* last, double v, int d);

// Reads [first, last), a decimal number: an optional "-", digits with at
// most one point (at least one digit), then optionally "e", an optional
// "-" and digits; the caller has checked the form. Correctly rounded. Gives false and leaves v
// alone when the value overflows or rounds to zero from a nonzero mantissa, as std::from_chars does
// with result_out_of_range.
bool read_decimal(const char* first, const char* last, double& v);
