// The C library's decimal conversions on the fixed sequence of
// decimal_cases.h: their digest must be the one std::to_chars and
// std::from_chars give (checked by decimal_test.cpp where those exist).
// Built for the browser and run under node; status 0 when it matches.
#include "common/decimal.h"
#include "decimal_cases.h"

#include <cinttypes>
#include <cstdio>

int main() {
  uint64_t h = decimal_digest(decimal_count, fixed_chars, read_decimal);
  std::printf("decimal digest %016" PRIx64 " (%s)\n", h,
              h == decimal_expected ? "as the standard conversions" : "DIFFERENT");
  return h == decimal_expected ? 0 : 1;
}
