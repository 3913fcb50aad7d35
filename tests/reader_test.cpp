// Lines, the section locator and free-format reads.
#include "molden/numbers.h"
#include "molden/lines.h"
#include "molden/records.h"
#include "molden/search.h"
#include "os/os.h"
#include "runprog.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Names the record in the reports: with "t.molden:1" in front they read "reading x of atom 1 of
// [Atoms]".
const read_context ctx{"atom", 1, "[Atoms]"};

// The next line as a string of its own, which stays valid when the file reads on, or "(end)" when
// there is none. The texts here hold no line "(end)", so the two cannot be confused.
std::string next(molden_file& f) {
  std::string_view line;
  return next_line(f, line) ? std::string(line) : "(end)";
}

TEST(Lines, LineEnds) {
  std::string text = "a\r\nb\n\rc\r\r\nd\re\nlast";
  molden_file f = mem_file(text);
  EXPECT_EQ(next(f), "a");
  EXPECT_EQ(next(f), "b");
  EXPECT_EQ(next(f), "\rc\r"); // only the CR right before LF is dropped
  EXPECT_EQ(next(f), "d\re");
  EXPECT_EQ(next(f), "last"); // no final LF
  EXPECT_EQ(next(f), "(end)");
  // Five lines were read; the call that found the end did not count as a sixth.
  EXPECT_EQ(f.line_number, 5);
}

// The line of 3 << 20 (3145728) characters must come back in one piece, and the lines around it
// show that the reader neither loses nor repeats bytes where one fill of the buffer meets the
// next.
TEST(Lines, LongLinesAcrossBufferRefills) {
  std::string big(3 << 20, 'x'); // longer than the read buffer
  std::string text = "short\n" + big + "\nafter\n";
  molden_file f = mem_file(text);
  EXPECT_EQ(next(f), "short");
  EXPECT_EQ(next(f), big);
  EXPECT_EQ(next(f), "after");
  EXPECT_EQ(next(f), "(end)");
}

// The same lines from the file on disk (os_read, os_seek) as from memory:
// a few read buffers of lines of random lengths, long ones among them, CR LF
// and LF ends, no final LF; read through, rewound in the middle and read
// through again.
TEST(Lines, FileReadsAsMemory) {
  // The fixed seed lets a failure be repeated with the same text.
  std::mt19937_64 g(17);
  std::string text;
  while (text.size() < 3 * molden_chunk) {
    // About one line in seven may have up to 399999 characters, the others have at most 79. A
    // length of 0 can occur too and gives a blank line.
    text += std::string(g() % 7 == 0 ? g() % 400000 : g() % 80, static_cast<char>('a' + g() % 26));
    text += g() % 3 == 0 ? "\r\n" : "\n";
  }
  text += "last";
  std::string dir = make_temp_dir();
  write_file(dir + "/t.molden", text);
  std::string why;
  uint64_t size = 0;
  os_file fd = os_open_read(dir + "/t.molden", size, why);
  ASSERT_NE(fd, no_file) << why;
  EXPECT_EQ(size, text.size());
  molden_file a, b = mem_file(text);
  open_molden(a, "t.molden", fd, size);
  for (int pass = 0; pass < 3; ++pass) {
    std::string_view la, lb;
    for (int64_t n = 0;; ++n) {
      // Both files take a step before anything is compared, so one that ends a line early or late
      // fails the first assertion, and the two never get out of step unnoticed.
      bool ma = next_line(a, la), mb = next_line(b, lb);
      ASSERT_EQ(ma, mb) << "pass " << pass << " line " << n;
      if (!ma)
        break;
      ASSERT_EQ(la, lb) << "pass " << pass << " line " << n;
      ASSERT_EQ(a.line_number, b.line_number);
      if (pass == 1 && n == 1000)
        break; // rewound from the middle
    }
    rewind_molden(a);
    rewind_molden(b);
    EXPECT_EQ(next(a), next(b));
    EXPECT_EQ(a.line_number, 1);
    rewind_molden(a);
    rewind_molden(b);
  }
  close_molden(a);
  remove_tree(dir);
}

TEST(Lines, FirstTwoHundredColumns) {
  // 199 spaces put the bracket in column 200, the last one looked at; one more space puts it in
  // column 201, which is out of reach.
  std::string at200 = std::string(199, ' ') + "[";
  std::string at201 = std::string(200, ' ') + "[";
  EXPECT_TRUE(has_char_in_columns(at200, '['));
  EXPECT_FALSE(has_char_in_columns(at201, '['));
  EXPECT_TRUE(is_blank(" \t "));
  EXPECT_TRUE(is_blank(""));
  EXPECT_FALSE(is_blank(" \r"));
}

// One search and the state it must leave. A search that succeeds stops before the line with the
// label, so want_next is that line itself: after finding "[Atoms]" the next read gives "[Atoms]
// AU". After a failed one it is "(end)".
struct search_case {
  const char* what;
  std::string text;
  const char* label;
  search_from from;
  int skip_first; // lines read before the search
  bool want_found;
  const char* want_next; // the next line after the search
};

TEST(FindSection, Cases) {
  const search_from first = search_from::first_line, here = search_from::here;
  // The whole label must lie within the first 200 columns. In longline it starts in column 201; in
  // ends200 it fills columns 195 to 200 (194 + 6) and is found; in crosses200 its closing bracket
  // falls in column 201 (195 + 6) and it is not.
  std::string longline = std::string(200, 'x') + "[FREQ]";
  std::string ends200 = std::string(194, 'x') + "[FREQ]" + std::string(50, 'y');
  std::string crosses200 = std::string(195, 'x') + "[FREQ]" + std::string(50, 'y');
  // Some entries keep only a pointer into ends200, so that string must outlive the table and stay
  // unchanged.
  const search_case cases[] = {
      {"label with a unit word", "x\n[Atoms] AU\n1\n", "[Atoms]", first, 0, true, "[Atoms] AU"},
      {"wrong case", "[atoms]\n1\n", "[Atoms]", first, 0, false, "(end)"},
      {"characters around", "a\nx[FREQ]y\n", "[FREQ]", first, 0, true, "x[FREQ]y"},
      {"past column 200", longline + "\n", "[FREQ]", first, 0, false, "(end)"},
      {"ending in column 200 of a 250-character line", ends200 + "\n", "[FREQ]", first, 0, true,
       ends200.c_str()},
      {"crossing column 200", crosses200 + "\n", "[FREQ]", first, 0, false, "(end)"},
      {"last line without LF", "a\n[INT]", "[INT]", first, 0, true, "[INT]"},
      {"from here starts where the file stands", "[FREQ] 1\n[FREQ] 2\n", "[FREQ]", here, 1, true,
       "[FREQ] 2"},
      {"from the first line starts there", "[FREQ] 1\n[FREQ] 2\n", "[FREQ]", first, 1, true,
       "[FREQ] 1"},
      {"CR LF lines", "a\r\n[Cell]\r\n", "[Cell]", first, 0, true, "[Cell]"},
  };
  for (const search_case& c : cases) {
    molden_file f = mem_file(c.text);
    // Moves the file on, so that the two starting points differ: with one line read, a search from
    // here finds "[FREQ] 2" and one from the first line goes back to "[FREQ] 1".
    for (int i = 0; i < c.skip_first; ++i)
      next(f);
    EXPECT_EQ(find_section(f, c.label, c.from), c.want_found) << c.what;
    EXPECT_EQ(next(f), c.want_next) << c.what;
  }
}

TEST(FindSection, RepeatedAndFailedSearches) {
  std::string text = "[Atoms]\nC 1 6 0 0 0\n[FREQ]\n100\n";
  molden_file f = mem_file(text);
  EXPECT_TRUE(find_section(f, "[FREQ]", search_from::first_line));
  int64_t first = f.line_number;
  // Reads the label's line, so the file now stands behind it and the same search can succeed only
  // by going back to the first line.
  next(f);
  EXPECT_TRUE(find_section(f, "[FREQ]", search_from::first_line));
  EXPECT_EQ(f.line_number, first); // both stop at the same line
  EXPECT_EQ(next(f), "[FREQ]");

  EXPECT_FALSE(find_section(f, "[Cell]", search_from::first_line));
  EXPECT_EQ(next(f), "(end)"); // a failed search leaves the file at its end
  // A search from the first line works even when the file stands at its end.
  EXPECT_TRUE(find_section(f, "[Atoms]", search_from::first_line));
  EXPECT_EQ(next(f), "[Atoms]");
}

// The first record wants one value and takes 655.4321; the 1.0 and 2.0 left on its line belong to
// no record. The second wants three, so it takes 0.1, goes over the empty line and the one of
// blanks, and takes 0.2 and 0.3 from the line after.
TEST(FreeFormat, ReadsOverLinesAndPassesOverTheRest) {
  std::string text = "655.4321 1.0 2.0\n0.1\n\n  \t\n0.2 0.3 0.4\nnext\n";
  molden_file f = mem_file(text);
  free_read r;
  double v = 0, three[3];
  begin_record(r, f, ctx, 1);
  take_real(r, v, "x");
  EXPECT_EQ(v, 655.4321);
  begin_record(r, f, ctx, 3);
  take_reals(r, three, 3, "value");
  EXPECT_EQ(three[0], 0.1);
  EXPECT_EQ(three[1], 0.2);
  EXPECT_EQ(three[2], 0.3);
  EXPECT_EQ(next(f), "next"); // 0.4 was passed over
}

TEST(FreeFormat, AtomLineOfSixItems) {
  std::string text = "C 1 6 0.0 0.0 1.5\n";
  molden_file f = mem_file(text);
  free_read r;
  std::string a, b;
  int32_t atomic_number = 0;
  // The reals start at 9, a value the line does not hold, so an item that was never stored shows
  // up, even where 0.0 is expected.
  double x = 9, y = 9, z = 9;
  begin_record(r, f, ctx, 6);
  take_text(r, a, 200, "element label");
  take_text(r, b, 200, "serial number");
  take_int(r, atomic_number, "atomic number");
  take_real(r, x, "x");
  take_real(r, y, "y");
  take_real(r, z, "z");
  EXPECT_EQ(a, "C");
  EXPECT_EQ(b, "1");
  EXPECT_EQ(atomic_number, 6);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(z, 1.5);
}

// Reads one text, one integer and two reals from text; what the items hold
// afterwards, or the report.
std::string read_items(const std::string& text) {
  // Stays empty unless all four items are taken.
  std::string out;
  std::string msg = failure_of([&] {
    molden_file f = mem_file(text);
    free_read r;
    // These starting values mark items that a slash leaves untouched: "/ C 6" gives
    // "-|-1|-1.000000|-1.000000".
    std::string t = "-";
    int32_t i = -1;
    double x = -1, y = -1;
    begin_record(r, f, ctx, 4);
    take_text(r, t, 200, "label");
    take_int(r, i, "number");
    take_real(r, x, "x");
    take_real(r, y, "y");
    // std::to_string writes a real with six decimals, hence 1.500000 for 1.5 in the expected
    // texts.
    out = t + "|" + std::to_string(i) + "|" + std::to_string(x) + "|" + std::to_string(y);
    // Leaves the callback by the same way as a real report, so "done" in msg means that all reads
    // went through, and any other text is the report to compare.
    fail("done");
  });
  return msg == "done" ? out : msg;
}

TEST(FreeFormat, SeparatorsSlashesAndQuotes) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"C 6 1.5 2.5", "C|6|1.500000|2.500000"},
      {"C\t6\t1.5\t2.5", "C|6|1.500000|2.500000"},
      {"C, 6 ,1.5 , 2.5", "C|6|1.500000|2.500000"},
      {"C,6,\n1.5,\n2.5", "C|6|1.500000|2.500000"},
      {"C 6 1.5 /", "C|6|1.500000|-1.000000"},  // slash: the rest keep their contents
      {"C 6 1.5/ 7", "C|6|1.500000|-1.000000"}, // also right after a value
      {"/ C 6", "-|-1|-1.000000|-1.000000"},
      {"'C 1' 6 1 2", "C 1|6|1.000000|2.000000"},
      {"\"it''s\" 6 1 2", "it''s|6|1.000000|2.000000"},
      {"'it''s' 6 1 2", "it's|6|1.000000|2.000000"},
      {"'a/b,c' 6 1 2", "a/b,c|6|1.000000|2.000000"},
      {"'first\nsecond' 6 1 2", "firstsecond|6|1.000000|2.000000"},
      {"'C',6 1 2", "C|6|1.000000|2.000000"},
      {"C 6 1 2 extra words", "C|6|1.000000|2.000000"},
      {", C 6 1 2", "t.molden:1: reading label of atom 1 of [Atoms]: empty value at ','"},
      {"C 6,, 1 2", "t.molden:1: reading x of atom 1 of [Atoms]: empty value at ','"},
      {"C 6,\n, 1 2", "t.molden:2: reading x of atom 1 of [Atoms]: empty value at ','"},
      {"'C'x 6 1 2",
       "t.molden:1: reading label of atom 1 of [Atoms]: text after the closing quote mark"},
      {"C 6.0 1 2",
       "t.molden:1: reading number of atom 1 of [Atoms]: cannot read '6.0' as an integer"},
      {"C '6' 1 2",
       "t.molden:1: reading number of atom 1 of [Atoms]: cannot read '6' as an integer"},
      {"C 6 3*0.0 2",
       "t.molden:1: reading x of atom 1 of [Atoms]: cannot read '3*0.0' as a real number"},
      {"C 6 1.0+5 2",
       "t.molden:1: reading x of atom 1 of [Atoms]: cannot read '1.0+5' as a real number"},
      {"C 6\n[FREQ]",
       "t.molden:2: reading x of atom 1 of [Atoms]: cannot read '[FREQ]' as a real number"},
      {"C 6 1", "end-of-file during read, unit 10, file t.molden\n"
                "t.molden:1: reading atom 1 of [Atoms]: expected 4 values"},
      {"'open 6 1 2", "end-of-file during read, unit 10, file t.molden\n"
                      "t.molden:1: reading atom 1 of [Atoms]: expected 4 values"},
      {"", "end-of-file during read, unit 10, file t.molden\n"
           "t.molden: reading atom 1 of [Atoms]: expected 4 values"},
      {"C 6 \x01 2",
       "t.molden:1: reading x of atom 1 of [Atoms]: cannot read '\\x01' as a real number"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_items(c.text), c.want) << c.text;
}

TEST(FreeFormat, ReadWithNoItemsPassesOverOneLine) {
  std::string text = "[Atoms] AU 1 2 3\n\nnext";
  molden_file f = mem_file(text);
  EXPECT_EQ(skip_record(f, ctx), "[Atoms] AU 1 2 3");
  EXPECT_EQ(skip_record(f, ctx), ""); // a blank line is a record too
  free_read r;
  // Asking for no values still uses up a line: "next" is gone afterwards and the file is at its
  // end.
  begin_record(r, f, ctx, 0); // no values: one line
  EXPECT_EQ(next(f), "(end)");
}

// The range is that of int32_t: 2147483647 is taken, 2147483648 is refused and not wrapped. The
// lowest value is written as -2147483647 - 1 because 2147483648 by itself does not fit an int. The
// token must be digits with at most one sign in front, so blanks, a point, an exponent or a
// hexadecimal prefix refuse it.
TEST(Numbers, Integers) {
  const struct {
    const char* tok;
    bool ok;
    int32_t v;
  } cases[] = {
      {"6", true, 6},
      {"-2", true, -2},
      {"+7", true, 7},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"6.0", false, 0},
      {"6e0", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"1-", false, 0},
      {" 1", false, 0},
      {"0x10", false, 0},
      {"+-1", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(parse_int(c.tok, v), c.ok) << c.tok;
    // What v holds after a refusal is left open; only the result is checked then.
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.tok;
    }
  }
}

// The exponent letter may be E or D in either case, but it cannot be left out: "1.0+5" is refused.
// A value too large or too small for a double is no error; it becomes an infinity or zero, as
// "1e400" and "1e-400" show.
TEST(Numbers, Reals) {
  const double inf = HUGE_VAL;
  const struct {
    const char* tok;
    bool ok;
    double v;
  } cases[] = {
      {"12", true, 12},
      {"-0.1234D+00", true, -0.1234},
      {"1.5E-3", true, 1.5e-3},
      {"1.5e-3", true, 1.5e-3},
      {"1.5d-3", true, 1.5e-3},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"+1.5", true, 1.5},
      {"-.5e+1", true, -5},
      {"1E-005", true, 1e-5},
      {"0.529177210903", true, 0.529177210903},
      {"1234567890.12345678901234567890", true, 1234567890.1234567890123},
      {"1e400", true, inf},
      {"-1e400", true, -inf},
      {"1e-400", true, 0},
      {"4.9e-324", true, 4.9e-324},
      {"1e99999999999999999999", true, inf},
      {"inf", true, inf},
      {"-Infinity", true, -inf},
      {"+INF", true, inf},
      {"1.0+5", false, 0},
      {"1.0e", false, 0},
      {"1.0e+", false, 0},
      {".", false, 0},
      {"e5", false, 0},
      {"+", false, 0},
      {"1..2", false, 0},
      {"3*0.0", false, 0},
      {"0x1p3", false, 0},
      {"infin", false, 0},
      {"1.0q0", false, 0},
      {"1,0", false, 0},
  };
  for (const auto& c : cases) {
    // Both parsers get the same token and must agree with the table, so the table also checks the
    // reference. -7 is no expected value, so a result that was never stored is noticed.
    double v = -7, w = -7;
    EXPECT_EQ(parse_real(c.tok, v), c.ok) << c.tok;
    EXPECT_EQ(real_reference(c.tok, w), c.ok) << c.tok;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.tok;
      EXPECT_EQ(w, c.v) << c.tok;
    }
  }
  // These cannot stand in the table: a NaN is unequal to itself, and -0.0 compares equal to 0.0,
  // so the sign needs signbit. A negative number that is too small must keep its sign as well.
  double v = 0;
  ASSERT_TRUE(parse_real("-nan", v));
  EXPECT_TRUE(std::isnan(v));
  ASSERT_TRUE(parse_real("NaN", v));
  EXPECT_TRUE(std::isnan(v));
  ASSERT_TRUE(parse_real("-0.0", v));
  EXPECT_TRUE(std::signbit(v) && v == 0);
  ASSERT_TRUE(parse_real("-1e-400", v));
  EXPECT_TRUE(std::signbit(v) && v == 0);
}

// Mantissas and exponents of any length give the correctly rounded value:
// far beyond the range of a double an infinity or zero, by the true
// magnitude and not by a saturated exponent; digits after the 800th still
// decide a tie.
TEST(ParseReal, NumbersOfAnyLength) {
  const std::string zeros(1000000, '0');
  // Halfway between 1 and the next double, 1 + 2^-52, printed as 1.0000000000000002. The exact tie
  // goes to 1, whose last bit is even.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125"; // 1 + 2^-53
  const double inf = std::numeric_limits<double>::infinity();
  // Long mantissa and long exponent can cancel: in "0." + zeros + "123e1000001" the digit 1 stands
  // in decimal place 1000001, so the exponent brings it just before the point and the value is
  // 1.23. For the tie, a 1 behind a million zeros is enough to round up, while changing the last 5
  // to a 4 stays below the tie whatever nines follow. A mantissa of zero stays zero under any
  // exponent.
  const struct {
    std::string tok;
    double v;
  } cases[] = {
      {"0." + zeros + "1e10000000", inf}, // 10^9000000
      {"-0." + zeros + "1e10000000", -inf},
      {"1" + zeros + "e-10000000", 0.0},    // 10^-9000000
      {"0." + zeros + "123e1000001", 1.23}, // back in range
      {"1" + zeros + "e-1000000", 1.0},
      {"1." + zeros + "1", 1.0},
      {half, 1.0},                              // a tie: to even
      {half + zeros + "1", 1.0000000000000002}, // just above the tie
      {half.substr(0, half.size() - 1) + "4" + std::string(900, '9'), 1.0},
      {"1e1" + zeros, inf}, // an exponent of a million digits
      {"1e-1" + zeros, 0.0},
      {"1e" + zeros + "1", 10.0}, // leading zeros of the exponent
      {"0.0e1" + zeros, 0.0},
  };
  for (const auto& c : cases) {
    double v = -7;
    // The messages give the size, and below the first 40 characters, since a token can be a
    // million characters long.
    ASSERT_TRUE(parse_real(c.tok, v)) << c.tok.size() << " bytes";
    EXPECT_EQ(v, c.v) << c.tok.substr(0, 40) << "... (" << c.tok.size() << " bytes)";
  }
  double v = 0;
  // 10^-9000000 with a minus sign: it becomes zero but keeps the sign, which a plain comparison
  // with 0 would not show.
  ASSERT_TRUE(parse_real("-1" + zeros + "e-10000000", v));
  EXPECT_TRUE(std::signbit(v) && v == 0);
}

} // namespace
