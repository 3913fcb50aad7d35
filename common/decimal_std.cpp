/*
 * Both conversions go through <charconv>, which ignores the locale, and res.ec alone decides
 * between a result and the failure value.
 */
#include "common/decimal.h"

#include <charconv>

char* fixed_chars(char* first, char* last, double v, int d) {
  auto res = std::to_chars(first, last, v, std::chars_format::fixed, d);
  return res.ec == std::errc() ? res.ptr : nullptr;
}

bool read_decimal(const char* first, const char* last, double& v) {
  double r = 0;
  auto res = std::from_chars(first, last, r, std::chars_format::general);
  if (res.ec != std::errc())
    return false;
  v = r;
  return true;
}
