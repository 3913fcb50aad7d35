// The fast routes give exactly what the general routes give: scan_fixed and
// parse_real against parse_real_exact (std::from_chars), take_reals against
// token-by-token conversion, fmt_f / fmt_f_at against fmt_f_exact
// (std::to_chars), fmt_i_at against std::to_chars.
#include "gaussian_log/fields.h"
#include "molden/numbers.h"
#include "molden/records.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifndef FASTPATH_SCALE
#define FASTPATH_SCALE 1
#endif

namespace {

// Random cases per test; the sanitizer build runs a tenth, still 10^5 or more.
long count(long n) { return n / FASTPATH_SCALE; }

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Equal bit for bit, or both NaN.
bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : bits(a) == bits(b); }

std::string digits(std::mt19937_64& g, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += static_cast<char>('0' + g() % 10);
  return s;
}

// A fixed-point token: optional sign, 0-9 integer digits, optional point and
// 0-11 decimals; ndig gives the count of digits written.
std::string fixed_token(std::mt19937_64& g, int& ndig) {
  std::string t;
  int s = static_cast<int>(g() % 4);
  if (s == 1)
    t += '-';
  if (s == 2)
    t += '+';
  int ni = static_cast<int>(g() % 10), nf = static_cast<int>(g() % 12);
  if (g() % 4 == 0)
    ni = static_cast<int>(g() % 2); // many values are 0.xxx or .xxx
  t += digits(g, ni);
  bool point = g() % 8 != 0;
  if (point)
    t += '.' + digits(g, nf);
  else
    nf = 0;
  ndig = ni + nf;
  return t;
}

// A real token of any accepted form and some that are not.
std::string any_token(std::mt19937_64& g) {
  int nd;
  switch (g() % 8) {
  case 0:
  case 1:
  case 2:
    return fixed_token(g, nd);
  case 3: { // with an exponent of any letter, sometimes extreme
    std::string t = fixed_token(g, nd);
    t += "eEdD"[g() % 4];
    int r = static_cast<int>(g() % 3);
    if (r == 1)
      t += '-';
    if (r == 2)
      t += '+';
    t += std::to_string(g() % 8 == 0 ? g() % 400 : g() % 30);
    return t;
  }
  case 4: { // the shortest text of a random double (every exponent)
    double v;
    uint64_t b = g();
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v))
      v = 1.5;
    char tmp[64];
    return std::string(tmp, std::to_chars(tmp, tmp + sizeof tmp, v).ptr);
  }
  case 5: // many digits
    return (g() % 2 ? "-" : "") + digits(g, 1 + static_cast<int>(g() % 25)) + "." +
           digits(g, static_cast<int>(g() % 25));
  case 6: { // decimal halfway points between doubles are not special here, but 17+
            // digits near them are where a wrong route shows
    double v = std::ldexp(static_cast<double>(g() >> 11), static_cast<int>(g() % 120) - 60);
    char tmp[64];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::scientific, 20);
    return std::string(tmp, res.ptr);
  }
  default: { // near misses of the grammar
    const char* odd[] = {"",         "-",     "+",   ".",   "-.",   "1e",  "1e+",
                         "e5",       "1.2.3", "--1", "1-",  "0x10", "NaN", "-inf",
                         "Infinity", "infx",  "1,5", "1 5", "1d5",  "+.5"};
    return odd[g() % (sizeof odd / sizeof odd[0])];
  }
  }
}

TEST(ScanFixed, CasesByForm) {
  struct sc {
    const char* text;
    size_t want; // bytes taken
  };
  const sc cases[] = {
      {"0.123456", 8},
      {"-0.123456", 9},
      {"+12.5", 5},
      {".5", 2},
      {"-.25", 4},
      {"5.", 2},
      {"7", 1},
      {"-0.000000", 9},
      {"1.5e3", 3},
      {"1.5,2", 3},
      {"12 3", 2},
      {"1..2", 2},
      {"123456789012345", 15},
      {"1234567890.12345", 16},
      {"0000000000000001", 0},
      {"0.1234567890123456", 0},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"-.", 0},
      {"nan", 0},
      {"--1", 0},
      {"e5", 0},
  };
  for (const sc& c : cases) {
    std::string t = c.text;
    double v = 99;
    size_t n = scan_fixed(t.data(), t.data() + t.size(), v);
    EXPECT_EQ(n, c.want) << t;
    if (n > 0) {
      double want = 0;
      ASSERT_TRUE(real_reference(t.substr(0, n), want)) << t;
      EXPECT_TRUE(same(v, want)) << t;
    }
  }
  double z = 1;
  std::string nz = "-0.0";
  scan_fixed(nz.data(), nz.data() + nz.size(), z);
  EXPECT_TRUE(std::signbit(z)); // the sign of zero is kept
}

TEST(ScanFixed, AgreesWithExactOnRandomTokens) {
  std::mt19937_64 g(1);
  long taken = 0;
  for (long i = 0; i < count(2000000); ++i) {
    int nd = 0;
    std::string t = fixed_token(g, nd);
    double v = 0, want = 0;
    size_t n = scan_fixed(t.data(), t.data() + t.size(), v);
    if (nd == 0 || nd > 15) {
      ASSERT_EQ(n, 0u) << t;
      continue;
    }
    ASSERT_EQ(n, t.size()) << t;
    ASSERT_TRUE(real_reference(t, want)) << t;
    ASSERT_TRUE(same(v, want)) << t;
    ++taken;
    // Again with digits after the end, as the bytes after a line's end in
    // the read buffer may be: they must not be taken.
    std::string padded = t + digits(g, static_cast<int>(g() % 12)) + ". 7";
    double w = 0;
    size_t m = scan_fixed(padded.data(), padded.data() + t.size(), w);
    ASSERT_EQ(m, t.size()) << t;
    ASSERT_TRUE(same(w, want)) << t;
  }
  EXPECT_GT(taken, count(2000000) / 2);
}

TEST(ParseReal, AgreesWithExactOnRandomTokens) {
  std::mt19937_64 g(2);
  for (long i = 0; i < count(1000000); ++i) {
    std::string t = any_token(g);
    double a = 0, b = 0;
    bool oka = parse_real(t, a), okb = real_reference(t, b);
    ASSERT_EQ(oka, okb) << t;
    if (oka) {
      ASSERT_TRUE(same(a, b)) << t;
    }
  }
}

// Reads n values from text with take_reals.
std::vector<double> read_values(const std::string& text, long n) {
  molden_file f = mem_file(text);
  std::vector<double> got(static_cast<size_t>(n), -7.0);
  free_read r;
  begin_record(r, f, read_context{"mode", 1, "[FR-NORM-COORD]"}, n);
  take_reals(r, got.data(), n, "displacement");
  return got;
}

TEST(FreeFormatFastRoute, RandomLinesAgreeWithTokenConversion) {
  // Lines of values of every form, separated by blanks, tabs and commas,
  // some ending in CR: take_reals gives parse_real_exact of each token.
  std::mt19937_64 g(3);
  const char* seps[] = {" ", "  ", "\t", " \t ", ",", " , ", ", "};
  long rounds = count(20000);
  for (long round = 0; round < rounds; ++round) {
    std::string text;
    std::vector<double> want;
    int nlines = 1 + static_cast<int>(g() % 4);
    for (int l = 0; l < nlines; ++l) {
      if (g() % 2)
        text += seps[g() % 3];
      int nv = 1 + static_cast<int>(g() % 6);
      for (int k = 0; k < nv; ++k) {
        std::string t;
        double v;
        do
          t = any_token(g);
        while (!real_reference(t, v) || t.find_first_of(", ") != std::string::npos);
        want.push_back(v);
        text += t;
        if (k + 1 < nv)
          text += seps[g() % 7];
      }
      if (g() % 3 == 0)
        text += seps[g() % 3];
      text += g() % 4 == 0 ? "\r\n" : "\n";
    }
    text += "next line\n";
    std::vector<double> got = read_values(text, static_cast<long>(want.size()));
    for (size_t k = 0; k < want.size(); ++k)
      ASSERT_TRUE(same(got[k], want[k])) << "value " << k << " of:\n" << text;
  }
}

TEST(FreeFormatFastRoute, LineEndsAgainstStaleBufferBytes) {
  // The fast route looks at the byte after a value, which for the last
  // value of a line is the buffer's byte past the line's end. After the
  // buffer has been refilled that holds an old byte (a digit, a blank); a
  // last line without LF ends right there.
  struct lc {
    const char* filler; // repeated past the first refill
    const char* last;   // the last line, without LF
    std::vector<double> want;
  };
  const lc cases[] = {
      {"   1.000000   2.000000   3.000000\n", "  0.25", {0.25}},
      {"   1.000000   2.000000   3.000000\n", "  -0.5 0.1", {-0.5, 0.1}},
      {"                                 7\n", "0.125", {0.125}},
      {"1.12345678901234\t\t\t\t\t\t\t\t\t\t\t\n", "\t-1.5", {-1.5}},
      {"99999999999999 \n", "1.", {1.0}},
  };
  for (const lc& c : cases) {
    std::string text;
    long nfill = 0;
    while (text.size() < molden_chunk + molden_chunk / 2) {
      text += c.filler;
      ++nfill;
    }
    text += c.last;
    molden_file f = mem_file(text);
    free_read r;
    begin_record(r, f, read_context{"mode", 1, "[FR-NORM-COORD]"}, 1);
    for (long i = 1; i < nfill; ++i) // pass over all but one filler line
      ASSERT_TRUE(next_line(f, r.line));
    r.line = std::string_view();
    std::vector<double> got(c.want.size(), -7.0);
    take_reals(r, got.data(), static_cast<long>(got.size()), "displacement");
    for (size_t k = 0; k < c.want.size(); ++k)
      EXPECT_TRUE(same(got[k], c.want[k])) << c.last << " value " << k << ": " << got[k];
    EXPECT_EQ(f.line_number, nfill + 1);
  }
}

TEST(FreeFormatFastRoute, EndsOfValuesThatLeaveTheFastRoute) {
  struct fc {
    const char* text;
    long n;
    std::vector<double> want; // -7 marks a value left as it was
  };
  const fc cases[] = {
      {"0.5 1.5\n2.5\n", 3, {0.5, 1.5, 2.5}},
      {"0.5/ 9\n", 3, {0.5, -7, -7}},         // a slash right after a value
      {"0.5 / 9\n", 2, {0.5, -7}},            // a slash on its own
      {"0.5,1.5 ,2.5\n", 3, {0.5, 1.5, 2.5}}, // commas
      {"1.5e1 -2.5D-1 .5\n", 3, {15, -0.25, 0.5}},
      {"0.12345678901234567 1\n", 2, {0.12345678901234567, 1}},
      {"'0.5' 1\n", 2, {0, 0}}, // placeholder, checked below
      {"\t-0.000000\t0.25\r\n", 2, {-0.0, 0.25}},
  };
  for (const fc& c : cases) {
    std::string text = c.text;
    if (text[0] == '\'') {
      std::string msg = failure_of([&] { read_values(text, c.n); });
      EXPECT_NE(msg.find("'0.5'"), std::string::npos) << msg; // a quoted value is not a number
      continue;
    }
    std::vector<double> got = read_values(text, c.n);
    for (size_t k = 0; k < c.want.size(); ++k)
      EXPECT_TRUE(same(got[k], c.want[k])) << text << " value " << k;
  }
  std::string msg = failure_of([] { read_values("0.5 1.5x 2\n", 3); });
  EXPECT_NE(msg.find("1.5x"), std::string::npos) << msg;
  EXPECT_NE(msg.find("displacement 2"), std::string::npos) << msg;
}

// Values where an F field is hard: decimal ties of d places, binary
// fractions that are exact ties, neighbours of both, field overflow bounds,
// and random doubles of every exponent.
double hard_value(std::mt19937_64& g, int w, int d) {
  double sign = g() % 2 ? -1.0 : 1.0;
  double p = std::pow(10.0, d);
  switch (g() % 8) {
  case 0: // a decimal tie: k + 0.5 units of the last place
    return sign * (static_cast<double>(g() % 2000000) + 0.5) / p;
  case 1: { // an exact binary tie or near one
    double v = std::ldexp(static_cast<double>(g() % 4096), -static_cast<int>(g() % 14));
    return sign * (g() % 2 ? v : std::nextafter(v, g() % 2 ? 0.0 : 1e300));
  }
  case 2: { // around the largest value that fits, and its neighbours
    double top = std::pow(10.0, w - d - 1) - 0.5 / p;
    if (g() % 2)
      top = std::pow(10.0, w - d - 2) - 0.5 / p; // the negative field's limit
    for (int k = static_cast<int>(g() % 4); k > 0; --k)
      top = std::nextafter(top, g() % 2 ? 0.0 : 1e300);
    return sign * top;
  }
  case 3: { // any finite double
    double v;
    uint64_t b = g();
    std::memcpy(&v, &b, sizeof v);
    return std::isfinite(v) ? v : 0.0;
  }
  case 4: // large, near the integer route's limit
    return sign * std::ldexp(static_cast<double>(g() >> 11), static_cast<int>(g() % 12)) / p;
  case 5: // tiny: rounds to a signed zero
    return sign * std::ldexp(1.0, -static_cast<int>(g() % 1100));
  default: // the usual: 6 decimals below 1, or a few thousand
    return sign * static_cast<double>(g() % (g() % 2 ? 1000000 : 5000000000ULL)) / 1e6;
  }
}

TEST(FmtF, FastRoutesAgreeWithExact) {
  struct wd {
    int w, d;
    long n; // random values
  };
  // The fields the program writes, and a spread of others.
  const wd fields[] = {{7, 2, 2000000}, {12, 4, 600000}, {12, 6, 600000}, {20, 9, 200000},
                       {10, 3, 200000}, {8, 6, 200000},  {5, 1, 200000},  {4, 2, 200000},
                       {3, 1, 100000},  {64, 9, 100000}, {10, 5, 200000}};
  std::mt19937_64 g(4);
  char at[64];
  for (const wd& f : fields) {
    for (long i = 0; i < count(f.n); ++i) {
      double v = hard_value(g, f.w, f.d);
      std::string want, got;
      fmt_f_exact(want, f.w, f.d, v);
      fmt_f(got, f.w, f.d, v);
      ASSERT_EQ(got, want) << "F" << f.w << "." << f.d << " of " << v;
      char* e = fmt_f_at(at, f.w, f.d, v);
      ASSERT_EQ(std::string(at, e), want) << "F" << f.w << "." << f.d << " of " << v;
    }
  }
}

TEST(FmtF, NamedHardCases) {
  struct fc {
    int w, d;
    double v;
    const char* want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const fc cases[] = {
      {7, 2, 0.125, "   0.12"},
      {7, 2, 0.375, "   0.38"},
      {7, 2, -0.625, "  -0.62"},
      {7, 2, 0.135, "   0.14"},
      {7, 2, -0.001, "  -0.00"},
      {7, 2, -0.0, "   0.00"},
      {7, 2, 9999.994, "9999.99"},
      {7, 2, 9999.995, "*******"},
      {7, 2, -999.99, "-999.99"},
      {7, 2, -999.995, "*******"},
      {4, 2, 0.5, "0.50"},
      {4, 2, -0.5, "-.50"},
      {12, 4, 2401.77885, "   2401.7789"},
      {12, 6, 1e300, "************"},
      {12, 4, inf, "    Infinity"},
      {7, 2, -inf, "   -Inf"},
      {7, 2, std::nan(""), "    NaN"},
      {12, 6, 5e-324, "    0.000000"},
  };
  for (const fc& c : cases) {
    std::string want, got;
    fmt_f_exact(want, c.w, c.d, c.v);
    fmt_f(got, c.w, c.d, c.v);
    EXPECT_EQ(want, c.want) << c.v;
    EXPECT_EQ(got, c.want) << c.v;
  }
}

TEST(FmtI, AgreesWithToChars) {
  std::mt19937_64 g(5);
  const int64_t edge[] = {0,
                          -1,
                          9,
                          10,
                          -9,
                          -10,
                          99999,
                          -99999,
                          100000,
                          std::numeric_limits<int64_t>::max(),
                          std::numeric_limits<int64_t>::min()};
  char at[64];
  for (long i = 0; i < count(1000000); ++i) {
    int64_t v = i < 11 ? edge[i] : static_cast<int64_t>(g() >> (g() % 64));
    if (i >= 11 && g() % 2)
      v = -v;
    int w = 1 + static_cast<int>(g() % 24);
    char tmp[32];
    std::string digits(tmp, std::to_chars(tmp, tmp + sizeof tmp, v).ptr);
    std::string want = digits.size() > static_cast<size_t>(w)
                           ? std::string(static_cast<size_t>(w), '*')
                           : std::string(static_cast<size_t>(w) - digits.size(), ' ') + digits;
    std::string got;
    fmt_i(got, w, v);
    ASSERT_EQ(got, want) << v << " in " << w;
    ASSERT_EQ(std::string(at, fmt_i_at(at, w, v)), want) << v << " in " << w;
  }
}

} // namespace
