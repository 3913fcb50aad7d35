// common/: names and values quoted in reports, and the parts of a report
// joined.
#include "common/fail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Names in reports: whole and as typed; only control characters and bytes
// that are not UTF-8 escaped. Values read from a file are cut.
TEST(Reports, QuotedNamesAndValues) {
  const std::string these =
      "C:\\Users\\student\\OneDrive - Universit\xc3\xa9\\Documents\\Th\xc3\xa8se"
      "\\calculs\\benz\xc3\xa8ne_freq.molden";
  const struct {
    std::string text, want;
  } cases[] = {
      {these, "'" + these + "'"},
      {"\xe6\xb0\xb4 \xf0\x9f\x98\x80.molden",
       "'\xe6\xb0\xb4 \xf0\x9f\x98\x80.molden'"}, // CJK, emoji
      {std::string(400, 'p'), "'" + std::string(400, 'p') + "'"},
      {"a\tb\nc\rd\x1b[2Je\x7f", "'a\\x09b\\x0ac\\x0dd\\x1b[2Je\\x7f'"},
      {std::string("n\0ul", 4), "'n\\x00ul'"},
      {"c1\xc2\x85\xc2\x9b|\xc2\xa0",
       "'c1\\xc2\\x85\\xc2\\x9b|\xc2\xa0'"}, // C1 controls; no-break space kept
      {"latin1 caf\xe9.molden", "'latin1 caf\\xe9.molden'"},
      {"cut \xe6\xb0", "'cut \\xe6\\xb0'"}, // a sequence cut short
      {"over\xc0\xaf long\xe0\x80\xaf", "'over\\xc0\\xaf long\\xe0\\x80\\xaf'"}, // overlong
      {"sur\xed\xa0\x80", "'sur\\xed\\xa0\\x80'"},                               // a surrogate
      {"big\xf4\x90\x80\x80", "'big\\xf4\\x90\\x80\\x80'"},                      // past U+10FFFF
      {"", "''"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(::quoted(c.text), c.want) << c.want;
  EXPECT_EQ(quoted_value(std::string(70, '7')), "'" + std::string(60, '7') + "...'");
  EXPECT_EQ(quoted_value(std::string(60, '7')), "'" + std::string(60, '7') + "'");
  std::string e60;
  for (int i = 0; i < 61; ++i)
    e60 += "\xc3\xa9"; // characters are counted, not bytes
  EXPECT_EQ(quoted_value(e60), "'" + e60.substr(0, 120) + "...'");
}

// The parts of a report, one after the other: texts, characters and
// integers in decimal, the extremes of each width too.
TEST(Reports, PartsJoined) {
  EXPECT_EQ(cat(), "");
  EXPECT_EQ(cat("a", std::string("b"), std::string_view("c"), 'd'), "abcd");
  EXPECT_EQ(cat("line ", 7, ": ", int64_t(-9000000000), " ", uint64_t(18446744073709551615u), " ",
                INT32_MIN, " ", size_t(0)),
            "line 7: -9000000000 18446744073709551615 -2147483648 0");
  try {
    fail("t.molden:", 3, ": unknown element symbol ", "'Qq'");
    ADD_FAILURE() << "no failure";
  } catch (const run_error& e) {
    EXPECT_EQ(e.msg, "t.molden:3: unknown element symbol 'Qq'");
    EXPECT_EQ(e.what, refused::run);
    EXPECT_EQ(e.stream, console_stream::err);
    EXPECT_FALSE(e.silent);
  }
  try {
    fail_command_line("unknown option '", "-x", "'");
    ADD_FAILURE() << "no failure";
  } catch (const run_error& e) {
    EXPECT_EQ(e.msg, "unknown option '-x'");
    EXPECT_EQ(e.what, refused::command_line);
  }
}

} // namespace
