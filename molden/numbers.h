// Strict conversion of one free-format value. Each gives false when the text
// is not wholly of the accepted form; nothing else is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// [+-]digits, within the 32-bit range.
bool parse_int(std::string_view tok, int32_t& out);

// [+-] digits [. digits] or [+-] . digits, then an optional exponent of E, e,
// D or d, an optional sign and digits; or NaN, Inf, Infinity in any case with
// an optional sign. The nearest double; too large gives the infinity of its
// sign, too small gives zero.
bool parse_real(std::string_view tok, double& out);

// The common fixed-point form read straight from text: [+-] digits [. digits]
// or [+-] . digits, 15 digits at most. Gives the count of bytes it takes from
// p, or 0 when the text does not begin with that form; the value is then the
// one parse_real gives for those bytes. Whatever follows is left to the
// caller: only when it ends the value is the value complete.
size_t scan_fixed(const char* p, const char* end, double& out);
