// The integer route of the F field, inline for the row builders: most of the
// output is F fields, and this route is several times faster than the
// general one. Included by fields.h; nothing else uses these names.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

struct channel;

// The general route, for the values the integer route leaves; the only one
// that writes asterisks, which it counts on note.
char* fmt_f_exact_at(char* p, int w, int d, double v, channel* note);

inline constexpr double fmt_p10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
inline constexpr uint64_t fmt_p10i[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
inline constexpr char fmt_pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
// Below these |v| * 10^d is under 4e15 < 2^52.
inline constexpr double fmt_lim[] = {4e15 / 1e0, 4e15 / 1e1, 4e15 / 1e2, 4e15 / 1e3, 4e15 / 1e4,
                                     4e15 / 1e5, 4e15 / 1e6, 4e15 / 1e7, 4e15 / 1e8, 4e15 / 1e9};

// Integer route: t = |v| * 10^d carries an error of at most half an ulp, so
// rounding t to the nearest integer gives the digits of the exact value
// unless t lies within that error of a halfway point. Those values, and
// anything large, odd or too wide for the field, take the general route.
inline char* fmt_f_at(char* p, int w, int d, double v, channel* note) {
  double a = std::fabs(v);
  if (d >= 1 && d <= 9 && a < fmt_lim[d]) {
    double t = a * fmt_p10[d];
    // floor: 0 <= t < 2^52; signed conversions are single instructions
    int64_t fl = static_cast<int64_t>(t);
    double frac = t - static_cast<double>(fl);
    double off = frac - 0.5;
    if (std::fabs(off) > t * 0x1p-52) {
      uint64_t r = static_cast<uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
      uint64_t ip = r / fmt_p10i[d], fp = r % fmt_p10i[d];
      int n = d + 2 + (v < 0 ? 1 : 0); // the point, one integer digit, the sign
      for (uint64_t x = ip; x >= 10; x /= 10)
        ++n;
      if (n <= w) {
        // Blanks, then right to left: the decimals, the point, the integer
        // digits (at least a 0), the sign. -0.001 is "-0.00", as the
        // general route writes it.
        std::memset(p, ' ', static_cast<size_t>(w));
        char* q = p + w;
        int k = d;
        for (; k >= 2; k -= 2) { // two decimals at a time
          q -= 2;
          std::memcpy(q, fmt_pairs + 2 * (fp % 100), 2);
          fp /= 100;
        }
        if (k)
          *--q = static_cast<char>('0' + fp);
        *--q = '.';
        do {
          *--q = static_cast<char>('0' + ip % 10);
          ip /= 10;
        } while (ip != 0);
        // The sign's place holds '-' or stays blank, without a branch:
        // signs vary at random. A full field without a sign has no place.
        if (q > p)
          q[-1] = v < 0 ? '-' : ' ';
        return p + w;
      }
    }
  }
  return fmt_f_exact_at(p, w, d, v, note);
}
