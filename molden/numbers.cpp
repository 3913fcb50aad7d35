#include "molden/numbers.h"

#include "common/decimal.h"
#include "common/text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The written exponent stops growing here: far beyond the range of a
// double, and far beyond any count of digits a token in memory can hold, so
// that the sum of the two still says which way a value leaves the range.
const long long max_exponent = 1000000000000000LL;

// The shape of a real value as scanned; ok is false when it has none of the
// accepted forms.
struct real_form {
  bool ok = false;
  bool neg = false;
  bool special = false; // NaN or an infinity, value already set
  double value = 0;
  uint64_t mantissa = 0;       // first significant digits
  long long significant = 0;   // significant digits seen (leading zeros not counted)
  long long leading_zeros = 0; // zeros after the point before the first significant digit
  long long int_digits = 0;    // significant digits before the point
  long long frac_digits = 0;   // digits after the point
  long long exponent = 0;      // the written exponent, saturated at max_exponent
  // The digits and the point, from the first digit to the last.
  size_t digits_begin = 0, digits_end = 0;
};

real_form scan_real(std::string_view s) {
  real_form f;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    f.neg = s[i++] == '-';
  std::string_view word = s.substr(i);
  if (same_nocase(word, "nan") || same_nocase(word, "inf") || same_nocase(word, "infinity")) {
    f.ok = f.special = true;
    double inf = std::numeric_limits<double>::infinity();
    f.value = word[0] == 'n' || word[0] == 'N' ? std::numeric_limits<double>::quiet_NaN()
                                               : (f.neg ? -inf : inf);
    return f;
  }
  f.digits_begin = i;
  bool any_digit = false;
  for (; i < s.size() && is_digit(s[i]); ++i, any_digit = true) {
    if (f.significant == 0 && s[i] == '0')
      continue;
    if (f.significant < 19)
      f.mantissa = f.mantissa * 10 + static_cast<uint64_t>(s[i] - '0');
    ++f.significant;
    ++f.int_digits;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i, any_digit = true) {
      ++f.frac_digits;
      if (f.significant == 0 && s[i] == '0') {
        ++f.leading_zeros;
        continue;
      }
      if (f.significant < 19)
        f.mantissa = f.mantissa * 10 + static_cast<uint64_t>(s[i] - '0');
      ++f.significant;
    }
  }
  f.digits_end = i;
  if (!any_digit)
    return f;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    ++i;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
      exponent_negative = s[i++] == '-';
    size_t start = i;
    for (; i < s.size() && is_digit(s[i]); ++i)
      if (f.exponent < max_exponent)
        f.exponent = f.exponent * 10 + (s[i] - '0');
    if (i == start)
      return f;
    if (exponent_negative)
      f.exponent = -f.exponent;
  }
  f.ok = i == s.size();
  return f;
}

// A double is decided by its first 768 significant digits and whether any
// digit after them is not zero; 800 and one digit 1 for the rest keep the
// value between the same two doubles and halfway points.
const long long kept_digits_max = 800;

// The general route on a scanned form of any length: the value written
// again as 0.DIGITS e E, with the significant digits alone (at most
// kept_digits_max and one), given to read_decimal. E, the decimal exponent, is
// exact for any number of digits, so values far outside the range of a
// double become an infinity or zero without a conversion.
double convert_general(std::string_view s, const real_form& f) {
  double inf = std::numeric_limits<double>::infinity();
  if (f.significant == 0)
    return f.neg ? -0.0 : 0.0;
  // 0.d1d2... times 10^e10
  long long e10 = f.exponent + (f.int_digits > 0 ? f.int_digits : -f.leading_zeros);
  if (e10 > 400)
    return f.neg ? -inf : inf;
  if (e10 < -400)
    return f.neg ? -0.0 : 0.0;
  std::string t = f.neg ? "-0." : "0.";
  long long kept = 0;
  bool rest = false; // a digit after the kept ones is not zero
  for (size_t i = f.digits_begin; i < f.digits_end; ++i) {
    char c = s[i];
    if (c == '.' || (kept == 0 && c == '0'))
      continue;
    if (kept < kept_digits_max) {
      t += c;
      ++kept;
    } else if (c != '0') {
      rest = true;
      break;
    }
  }
  if (rest)
    t += '1';
  t += "e" + std::to_string(e10);
  double v = 0;
  if (!read_decimal(t.data(), t.data() + t.size(), v)) {
    v = e10 > 0 ? inf : 0.0;
    if (f.neg)
      v = -v;
  }
  return v;
}

const double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

bool parse_int(std::string_view tok, int32_t& out) {
  size_t i = 0;
  if (i < tok.size() && (tok[i] == '+' || tok[i] == '-'))
    ++i;
  if (i == tok.size())
    return false;
  for (size_t k = i; k < tok.size(); ++k)
    if (!is_digit(tok[k]))
      return false;
  if (tok[0] == '+')
    tok.remove_prefix(1);
  auto res = std::from_chars(tok.data(), tok.data() + tok.size(), out);
  return res.ec == std::errc() && res.ptr == tok.data() + tok.size();
}

bool parse_real(std::string_view tok, double& out) {
  real_form f = scan_real(tok);
  if (!f.ok)
    return false;
  if (f.special) {
    out = f.value;
    return true;
  }
  // Both the digits and the power of ten are exact doubles here, so one
  // correctly rounded multiplication or division gives the nearest double.
  long long e10 = f.exponent - f.frac_digits;
  if (f.significant <= 15 && e10 >= -22 && e10 <= 22) {
    double m = static_cast<double>(f.mantissa);
    double v = e10 < 0 ? m / p10[-e10] : m * p10[e10];
    out = f.neg ? -v : v;
    return true;
  }
  out = convert_general(tok, f);
  return true;
}

size_t scan_fixed(const char* p, const char* end, double& out) {
  // With at most 15 digits the digits are an exact double and the divisor
  // is one of p10, so this is parse_real's short route step for step.
  const char* s = p;
  bool neg = false;
  if (p < end) { // the sign without a branch: signs vary at random
    neg = *p == '-';
    p += neg | (*p == '+');
  }
  uint64_t m = 0;
  const char* d0 = p;
  while (p < end && is_digit(*p)) // mostly one digit: byte by byte
    m = m * 10 + static_cast<uint64_t>(*p++ - '0');
  size_t nd = static_cast<size_t>(p - d0);
  size_t frac_digits = 0;
  if (p < end && *p == '.') {
    const char* f0 = ++p;
    while (p < end && is_digit(*p))
      m = m * 10 + static_cast<uint64_t>(*p++ - '0');
    frac_digits = static_cast<size_t>(p - f0);
    nd += frac_digits;
  }
  if (nd == 0 || nd > 15)
    return 0;
  // m < 10^15: the signed conversion is exact and a single instruction.
  double v = static_cast<double>(static_cast<int64_t>(m)) / p10[frac_digits];
  // v >= +0.0; the sign bit set gives -v, without a branch.
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  bits |= static_cast<uint64_t>(neg) << 63;
  std::memcpy(&out, &bits, 8);
  return static_cast<size_t>(p - s);
}
