// The C library's decimal conversions (common/decimal_libc.cpp, the browser
// build's) against std::to_chars and std::from_chars, value by value.
#include "common/decimal.h"
#include "decimal_cases.h"

#include <gtest/gtest.h>

#include <charconv>

namespace {

// Has the signature of fixed_chars, so either can be passed to decimal_digest. No terminating NUL
// is written: the text ends at the returned pointer, and null means it did not fit.
char* std_fixed(char* first, char* last, double v, int d) {
  auto res = std::to_chars(first, last, v, std::chars_format::fixed, d);
  return res.ec == std::errc() ? res.ptr : nullptr;
}

// Trailing characters count as failure. A number out of range leaves v as the caller set it.
bool std_read(const char* first, const char* last, double& v) {
  auto res = std::from_chars(first, last, v, std::chars_format::general);
  return res.ec == std::errc() && res.ptr == last;
}

TEST(Decimal, FixedAsToChars) {
  decimal_cases c(1);
  // The longest text, a sign, 309 digits, a point and 8 decimals, takes 319 bytes, so neither call
  // should return null, which std::string could not take as an end.
  char a[400], b[400];
  for (int i = 0; i < 3000000; ++i) {
    int d = 0;
    double v = c.value(d);
    std::string want(a, std_fixed(a, a + sizeof a, v, d));
    std::string got(b, fixed_chars(b, b + sizeof b, v, d));
    ASSERT_EQ(got, want) << "value " << v << " with " << d << " decimals";
  }
}

// 0.125 and 0.375 are exact in binary, hence true ties: the even last digit wins, giving 0.12 and
// 0.38.
TEST(Decimal, FixedTiesAndEdges) {
  struct row {
    double v;
    int d;
    const char* want;
  } rows[] = {
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-0.5, 0, "-0"},
      {-0.0, 4, "-0.0000"},
      {1e22, 1, "10000000000000000000000.0"},
      {0.1, 20, "0.10000000000000000555"},
      {5e-324, 4, "0.0000"},
  };
  char buf[400];
  for (const row& r : rows)
    EXPECT_EQ(std::string(buf, fixed_chars(buf, buf + sizeof buf, r.v, r.d)), r.want) << r.v;
  // Too small a buffer, and one that the digits fill exactly.
  EXPECT_EQ(fixed_chars(buf, buf + 5, 123.25, 2), nullptr);
  // Exactly the length of "123.25", with no room for a terminator.
  char six[6];
  char* end = fixed_chars(six, six + 6, 123.25, 2);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(six, end), "123.25");
}

TEST(Decimal, ReadAsFromChars) {
  decimal_cases c(2);
  for (int i = 0; i < 2000000; ++i) {
    std::string t = c.text();
    // Both start from 0.25, so a value altered on failure shows up too.
    double want = 0.25, got = 0.25;
    bool want_ok = std_read(t.data(), t.data() + t.size(), want);
    bool got_ok = read_decimal(t.data(), t.data() + t.size(), got);
    ASSERT_EQ(got_ok, want_ok) << t;
    // Bits are compared because == would take -0 for 0.
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t;
  }
}

// Half the smallest subnormal lies between the texts ending in 327e-324 and 328e-324: the first
// rounds to zero, the second up. 9007199254740993 is a tie that goes to ...992.
TEST(Decimal, ReadEdges) {
  const char* texts[] = {"4.9406564584124654e-324",
                         "2.4703282292062328e-324",
                         "2.4703282292062327e-324",
                         "1e-400",
                         "0e999999",
                         "2.2250738585072011e-308",
                         "1.7976931348623157e308",
                         "1.7976931348623159e308",
                         "1e309",
                         "-0",
                         "9007199254740993",
                         "0.30000000000000004"};
  for (const char* t : texts) {
    const char* end = t + std::strlen(t);
    double want = 0.25, got = 0.25;
    bool want_ok = std_read(t, end, want);
    EXPECT_EQ(read_decimal(t, end, got), want_ok) << t;
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t;
  }
}

// Any change to the draws, their order or decimal_count changes the digest, and decimal_expected
// must then be renewed from here.
TEST(Decimal, DigestOfTheStandardConversions) {
  // The figure that tests/decimal_check.cpp, built without std::to_chars,
  // must reach with the C library's conversions.
  EXPECT_EQ(decimal_digest(decimal_count, std_fixed, std_read), decimal_expected);
}

} // namespace
