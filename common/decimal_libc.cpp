// The C library's exact conversions: its printf gives the exact decimal
// expansion of a double rounded as the current rounding mode says (to
// nearest, ties to even), and strtod rounds correctly. The program never
// changes the locale, so the decimal point is ".".
#include "common/decimal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

char* fixed_chars(char* first, char* last, double v, int d) {
  if (first >= last)
    return nullptr;
  size_t room = static_cast<size_t>(last - first);
  // snprintf writes a NUL after the digits, which the caller's buffer need
  // not hold: a value that fills it exactly goes through a larger one.
  int n = std::snprintf(first, room, "%.*f", d, v);
  if (n < 0 || static_cast<size_t>(n) > room)
    return nullptr;
  if (static_cast<size_t>(n) == room) {
    std::string tmp(room + 1, '\0');
    std::snprintf(&tmp[0], tmp.size(), "%.*f", d, v);
    tmp.copy(first, room);
  }
  return first + n;
}

bool read_decimal(const char* first, const char* last, double& v) {
  std::string t(first, last);
  char* end = nullptr;
  errno = 0;
  double r = std::strtod(t.c_str(), &end);
  // strtod also says ERANGE for a subnormal result, which from_chars
  // gives as it is; only infinity and a zero are out of range.
  if (end != t.c_str() + t.size() || (errno == ERANGE && (std::isinf(r) || r == 0)))
    return false;
  v = r;
  return true;
}
