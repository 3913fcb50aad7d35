// The values on which the two decimal implementations are compared: a
// fixed pseudo-random sequence, the same on every system, so that a build
// without std::to_chars can check its digest against the one computed
// where both exist.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

struct decimal_cases {
  uint64_t state;
  explicit decimal_cases(uint64_t seed) : state(seed) {}

  uint64_t next() { // splitmix64
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A finite double and a number of decimals: any bit pattern, values of
  // the size the output holds, and exact binary fractions, whose ties the
  // rounding must break to even.
  double value(int& d) {
    uint64_t r = next();
    d = static_cast<int>(r % 9);
    double v;
    switch ((r >> 8) % 4) {
    case 0: {
      uint64_t bits = next();
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v))
        v = 1.5;
      break;
    }
    case 1:
      v = (static_cast<double>(next() >> 11) / 9007199254740992.0 - 0.5) * 2e4;
      break;
    case 2: { // each draw in its own statement: argument order is unspecified
      double k = static_cast<double>(next() % (1u << 24)) - (1u << 23);
      v = std::ldexp(k, -static_cast<int>(next() % 16));
      break;
    }
    default: {
      double k = static_cast<double>(next() >> 11);
      v = std::ldexp(k, static_cast<int>(next() % 120) - 60 - 53);
      break;
    }
    }
    return v;
  }

  // A decimal number in the form read_decimal takes: mantissas of 1 to 40
  // digits (now and then 801, as the reader passes long ones on), exponents
  // across the whole range and past it.
  std::string text() {
    uint64_t r = next();
    std::string s;
    if (r & 1)
      s += '-';
    size_t n = (r >> 1) % 64 == 0 ? 801 : 1 + (r >> 8) % 40;
    size_t point = (r >> 16) % (n + 1);
    for (size_t i = 0; i < n; ++i) {
      if (i == point && i > 0)
        s += '.';
      s += static_cast<char>('0' + next() % 10);
    }
    if ((r >> 24) % 4 != 0) {
      s += 'e';
      int e = static_cast<int>(next() % 840) - 420;
      s += std::to_string(e);
    }
    return s;
  }
};

// FNV-1a, over the texts and the values' bits.
struct digest {
  uint64_t h = 0xcbf29ce484222325ULL;
  void add(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ULL;
  }
  void add(double v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    add(b, sizeof b);
  }
};

// The digest of n values written by fmt (fixed_chars's signature) and n
// texts read by rd (read_decimal's).
template <class Fmt, class Read> uint64_t decimal_digest(int n, Fmt fmt, Read rd) {
  decimal_cases c(20261221);
  digest g;
  char buf[400];
  for (int i = 0; i < n; ++i) {
    int d = 0;
    double v = c.value(d);
    char* end = fmt(buf, buf + sizeof buf, v, d);
    if (end)
      g.add(buf, static_cast<size_t>(end - buf));
    else
      g.add("?", 1);
    std::string t = c.text();
    double x = 0.25;
    bool ok = rd(t.data(), t.data() + t.size(), x);
    g.add(ok ? "+" : "-", 1);
    g.add(x);
  }
  return g.h;
}

// What decimal_digest(decimal_count, ...) gives with std::to_chars and
// std::from_chars (decimal_test.cpp checks it there).
constexpr int decimal_count = 1000000;
constexpr uint64_t decimal_expected = 11006543921919687408ULL;
