// molden/: lines, the section search, free-format reads and numbers, then
// the geometry and the vibrational input of small files held in memory
// (through the conversion steps that read them), the elements and the
// limits of the counts.
#include "driver/convert.h"
#include "molden/elements.h"
#include "molden/geometry.h"
#include "molden/lines.h"
#include "molden/numbers.h"
#include "molden/records.h"
#include "molden/search.h"
#include "molden/vibrations.h"
#include "molden/writers.h"
#include "os/os.h"
#include "runprog.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Checks the Molden reader from the bottom up: splitting into lines, finding a section, taking
// free-format items and parsing numbers, then the geometry and vibration steps built on them. A
// molden_file carries the position and the line number that these layers share; find_section
// leaves it so that the next line read is the label line, and begin_record then opens a record
// whose items are taken in order. Inputs are short texts in memory, with one test comparing them
// to a file on disk. Failures are compared as whole reports, where this context supplies the words
// "atom 1 of [Atoms]".
const read_context ctx{"atom", 1, "[Atoms]"};

// Returns the line as a string of its own, with "(end)" for the end of the file, so a test can
// check both with one comparison.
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
  // Five lines were read; the attempt at the end does not raise the number.
  EXPECT_EQ(f.line_number, 5);
}

TEST(Lines, LongLinesAcrossBufferRefills) {
  // 3 << 20 is 3145728 characters without a line end, so the line has to be put together over
  // several fills and still come back whole.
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
  // The fixed seed lets a failure repeat on the next run of the same program.
  std::mt19937_64 g(17);
  std::string text;
  while (text.size() < 3 * molden_chunk) {
    // About one line in seven can have up to 399999 characters; the others stay below 80. Each
    // line repeats a single letter.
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
  // a reads through the open descriptor and b from memory; from here on both get the same calls in
  // the same order.
  molden_file a, b = mem_file(text);
  open_molden(a, "t.molden", fd, size);
  // Passes 0 and 2 read to the end, while pass 1 breaks off at line index 1000, so rewinding is
  // tried both from the end and from the middle of the file.
  for (int pass = 0; pass < 3; ++pass) {
    std::string_view la, lb;
    for (int64_t n = 0;; ++n) {
      bool ma = next_line(a, la), mb = next_line(b, lb);
      // The two results are compared first, since the views hold a line only when next_line
      // returned true.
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
    // After a rewind the first line must come again with the number 1. The second rewind gives
    // that line back, so the next pass starts at the top.
    EXPECT_EQ(next(a), next(b));
    EXPECT_EQ(a.line_number, 1);
    rewind_molden(a);
    rewind_molden(b);
  }
  // The file is closed before its directory is removed, because Windows can refuse to delete a
  // file that is still open.
  close_molden(a);
  remove_tree(dir);
}

TEST(Lines, FirstTwoHundredColumns) {
  // Columns count from 1: after 199 blanks the '[' is in column 200 and is seen, after 200 it is
  // in column 201 and is not.
  std::string at200 = std::string(199, ' ') + "[";
  std::string at201 = std::string(200, ' ') + "[";
  EXPECT_TRUE(has_char_in_columns(at200, '['));
  EXPECT_FALSE(has_char_in_columns(at201, '['));
  EXPECT_TRUE(is_blank(" \t "));
  EXPECT_TRUE(is_blank(""));
  // Blanks and tabs make a line blank, a carriage return does not. That matters for a line with a
  // CR that was not part of its line end.
  EXPECT_FALSE(is_blank(" \r"));
}

// One search: the text, how far it is read beforehand, and the two results, found or not and where
// the file then stands. want_next is a plain pointer, so a string it points into has to outlive
// the table.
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
  // The label starts in column 201, beyond the part of a line that is searched.
  std::string longline = std::string(200, 'x') + "[FREQ]";
  // 194 characters and the 6 of the label end exactly in column 200, so it is found; with one more
  // character in front, as in the next string, its last bracket falls in column 201 and it is not.
  std::string ends200 = std::string(194, 'x') + "[FREQ]" + std::string(50, 'y');
  std::string crosses200 = std::string(195, 'x') + "[FREQ]" + std::string(50, 'y');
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
    // Reading a line first is what separates the two starting points: "here" then finds the second
    // [FREQ], "first_line" goes back to the first.
    for (int i = 0; i < c.skip_first; ++i)
      next(f);
    EXPECT_EQ(find_section(f, c.label, c.from), c.want_found) << c.what;
    // After a hit the label line itself is still to be read, which lets the caller look at the
    // words behind the label. After a miss the file is at its end.
    EXPECT_EQ(next(f), c.want_next) << c.what;
  }
}

TEST(FindSection, RepeatedAndFailedSearches) {
  std::string text = "[Atoms]\nC 1 6 0 0 0\n[FREQ]\n100\n";
  molden_file f = mem_file(text);
  EXPECT_TRUE(find_section(f, "[FREQ]", search_from::first_line));
  int64_t first = f.line_number;
  // Reads past the label, so the second search has to go back to find the same line again.
  next(f);
  EXPECT_TRUE(find_section(f, "[FREQ]", search_from::first_line));
  EXPECT_EQ(f.line_number, first); // both stop at the same line
  EXPECT_EQ(next(f), "[FREQ]");

  EXPECT_FALSE(find_section(f, "[Cell]", search_from::first_line));
  EXPECT_EQ(next(f), "(end)"); // a failed search leaves the file at its end
  // A search from the first line works even though the failed one left the file at its end.
  EXPECT_TRUE(find_section(f, "[Atoms]", search_from::first_line));
  EXPECT_EQ(next(f), "[Atoms]");
}

TEST(FreeFormat, ReadsOverLinesAndPassesOverTheRest) {
  std::string text = "655.4321 1.0 2.0\n0.1\n\n  \t\n0.2 0.3 0.4\nnext\n";
  molden_file f = mem_file(text);
  free_read r;
  double v = 0, three[3];
  // The last argument is the number of values the record is to hold; it is the number named in
  // "expected 4 values" when the file ends too early.
  begin_record(r, f, ctx, 1);
  take_real(r, v, "x");
  EXPECT_EQ(v, 655.4321);
  // The new record starts on a new line: 1.0 and 2.0 were left over from the first one and are not
  // taken. Its three values come from two lines, with the blank lines between them skipped.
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
  // The nines show that the zeros checked below were read and not left over.
  double x = 9, y = 9, z = 9;
  begin_record(r, f, ctx, 6);
  // The items must be taken in the order of the line. The serial number is taken as text, so it
  // need not be a number.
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
  std::string out;
  std::string msg = failure_of([&] {
    molden_file f = mem_file(text);
    free_read r;
    // These starting values show up in the result wherever an item was left untouched, as happens
    // after a slash.
    std::string t = "-";
    int32_t i = -1;
    double x = -1, y = -1;
    begin_record(r, f, ctx, 4);
    take_text(r, t, 200, "label");
    take_int(r, i, "number");
    take_real(r, x, "x");
    take_real(r, y, "y");
    out = t + "|" + std::to_string(i) + "|" + std::to_string(x) + "|" + std::to_string(y);
    // Ends the lambda with a known report. If msg is "done", the four items were taken without
    // failure and out is complete; otherwise msg is the failure itself.
    fail("done");
  });
  return msg == "done" ? out : msg;
}

// Blanks, tabs, line ends and one comma separate values, but two commas with nothing between them
// are refused, even across a line end. A slash ends the record, and the items not yet taken keep
// their contents. In quoted text the doubled mark of the same kind stands for one, separators are
// ordinary characters, and a line end is dropped, so 'first and second' join up. Quotes suit text
// alone: '6' is refused as an integer.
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
  // Returns the whole line, so the caller can still look at the words after a label.
  EXPECT_EQ(skip_record(f, ctx), "[Atoms] AU 1 2 3");
  EXPECT_EQ(skip_record(f, ctx), ""); // a blank line is a record too
  free_read r;
  // Even a record of no values uses up a line, here the one holding "next".
  begin_record(r, f, ctx, 0); // no values: one line
  EXPECT_EQ(next(f), "(end)");
}

// Accepts one optional sign and decimal digits, with nothing before or after them, within the
// 32-bit range. The lowest value is written as -2147483647 - 1 because the literal 2147483648 does
// not fit an int.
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
    // The value is compared after a success alone; what v holds after a refusal is not part of the
    // check.
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.tok;
    }
  }
}

// The exponent may be marked with e or d in either case, and digits may be missing on one side of
// the point. Values out of range are accepted and become an infinity or zero. A sign without an
// exponent letter, as in "1.0+5", a repeat count, hexadecimal and cut-off forms are refused.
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
    // Two parsers are held to the same table, parse_real and the reference. The -7 shows that an
    // expected zero was really stored.
    double v = -7, w = -7;
    EXPECT_EQ(parse_real(c.tok, v), c.ok) << c.tok;
    EXPECT_EQ(real_reference(c.tok, w), c.ok) << c.tok;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.tok;
      EXPECT_EQ(w, c.v) << c.tok;
    }
  }
  double v = 0;
  ASSERT_TRUE(parse_real("-nan", v));
  // NaN is not equal to itself, so it cannot be a row of the table above.
  EXPECT_TRUE(std::isnan(v));
  ASSERT_TRUE(parse_real("NaN", v));
  EXPECT_TRUE(std::isnan(v));
  ASSERT_TRUE(parse_real("-0.0", v));
  // -0.0 == 0 is true, so the sign bit has to be checked apart. The sign survives underflow as
  // well, as -1e-400 shows.
  EXPECT_TRUE(std::signbit(v) && v == 0);
  ASSERT_TRUE(parse_real("-1e-400", v));
  EXPECT_TRUE(std::signbit(v) && v == 0);
}

// Mantissas and exponents of any length give the correctly rounded value:
// far beyond the range of a double an infinity or zero, by the true
// magnitude and not by a saturated exponent; digits after the 800th still
// decide a tie.
TEST(ParseReal, NumbersOfAnyLength) {
  // With a million zeros, the position of the first digit weighs as much as the written exponent.
  // In "0.", zeros, "123e1000001" the digits stand for 1.23e-1000001, which the exponent brings
  // back to 1.23.
  const std::string zeros(1000000, '0');
  // Lies exactly halfway between 1 and the next double, so it rounds to the even one, 1. A single
  // 1 after a million more zeros tips it upward; lowering the last 5 to a 4 followed by 900 nines
  // keeps it below the tie.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125"; // 1 + 2^-53
  const double inf = std::numeric_limits<double>::infinity();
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
    // Messages give the length, or the first 40 characters, as a token can have a million of them.
    ASSERT_TRUE(parse_real(c.tok, v)) << c.tok.size() << " bytes";
    EXPECT_EQ(v, c.v) << c.tok.substr(0, 40) << "... (" << c.tok.size() << " bytes)";
  }
  double v = 0;
  // The value is -1e-9000000, far below the smallest double; the result is zero with its sign
  // kept.
  ASSERT_TRUE(parse_real("-1" + zeros + "e-10000000", v));
  EXPECT_TRUE(std::signbit(v) && v == 0);
}

// Keeps the model together with the written text, so a test can compare what was stored with what
// was printed for the same input.
struct geo {
  model m;
  std::string out; // the orientation block
};

// Runs the geometry step by itself, with no vibrational part needed in the text. Nothing is caught
// here, so failure_of around the call sees the report.
geo read_geometry(const std::string& text) {
  geo g;
  molden_file f = mem_file(text);
  sink out;
  convert_geometry(f, g.m, out);
  g.out = out.ch.buf;
  return g;
}

// The atom rows of an orientation block, without line ends.
std::vector<std::string> rows(const std::string& block) {
  std::vector<std::string> v;
  size_t beg = 0;
  int dashes = 0;
  while (beg < block.size()) {
    size_t end = block.find("\r\n", beg);
    std::string line = block.substr(beg, end - beg);
    // Skips the CR LF, which must therefore close each line of the block.
    beg = end + 2;
    if (line.rfind(" ---", 0) == 0) {
      ++dashes;
      continue;
    }
    // Counting rulers finds the rows without relying on the wording of the headings above them.
    if (dashes == 2)
      v.push_back(line);
  }
  return v;
}

TEST(Geometry, AtomCounts) {
  // Long enough to push a '[' beyond column 200 whatever stands before it.
  const std::string pad(200, ' ');
  const struct {
    const char* what;
    std::string text;
    int32_t atom_count;
  } cases[] = {
      {"label line followed by a section", "[Atoms]\n[FREQ]\n", 0},
      {"blank lines are not atoms", "[Atoms]\nC 1 6 0 0 0\n\n \t\nO 2 8 0 0 1\n\n[FREQ]\n", 2},
      {"a [ past column 200 does not end the section",
       "[Atoms]\nC 1 6 0 0 0\nO 2 8 0 0 1" + pad + "[\n[FREQ]\n", 2},
      {"a line with [ anywhere ends it", "[Atoms]\nC 1 6 0 0 0\nO 2 8 0 0 1 [x\n", 1},
  };
  // An empty section is valid and gives no atoms, an empty vector and no rows, not a failure.
  for (const auto& c : cases) {
    geo g = read_geometry(c.text);
    EXPECT_EQ(g.m.atom_count, c.atom_count) << c.what;
    EXPECT_EQ(g.m.atomic_numbers.size(), static_cast<size_t>(c.atom_count)) << c.what;
    EXPECT_EQ(rows(g.out).size(), static_cast<size_t>(c.atom_count)) << c.what;
  }
}

TEST(Geometry, AtomLines) {
  // The element label is not looked up; extra items are passed over.
  geo g = read_geometry("[Atoms] AU\nC 1 8 0 0 1 extra 7\nX 2 -3 1 2 3\n[FREQ]\n");
  ASSERT_EQ(g.m.atom_count, 2);
  EXPECT_EQ(g.m.atomic_numbers[0], 8);
  EXPECT_EQ(g.m.atomic_numbers[1], -3);
  std::vector<std::string> r = rows(g.out);
  ASSERT_EQ(r.size(), 2u);
  // The input has z = 1 in bohr; the "extra 7" after the sixth item changes nothing.
  EXPECT_EQ(r[0], "      1          8           0        0.000000    0.000000    0.529177");
  EXPECT_EQ(r[1], "      2         -3           0        0.529177    1.058354    1.587532");
}

// Each row places the same atom at z = 1, so the printed z shows the factor chosen from the label:
// 1 for angstrom and 0.529177 otherwise. A tab or several blanks may stand between label and word.
TEST(Geometry, UnitOfTheAtomsLabel) {
  const struct {
    const char* label;
    const char* z; // the row's z for 1.0 in the file
  } cases[] = {
      {"[Atoms]", "    0.529177"},         {"[Atoms] AU", "    0.529177"},
      {"[Atoms] (AU)", "    0.529177"},    {"[Atoms] Angs", "    1.000000"},
      {"[Atoms] (Angs)", "    1.000000"},  {"[Atoms] angstrom", "    1.000000"},
      {"[Atoms]\tANGS", "    1.000000"},   {" [Atoms]  Angs", "    1.000000"},
      {"[Atoms] Ang", "    0.529177"},     {"[Atoms] Bohr Angs", "    0.529177"},
      {"[Atoms] ((Angs)", "    0.529177"}, {"[ATOMS] Angs\n[Atoms]", "    0.529177"},
  };
  for (const auto& c : cases) {
    geo g = read_geometry(std::string(c.label) + "\nC 1 6 0 0 1\n[FREQ]\n");
    std::vector<std::string> r = rows(g.out);
    // Guards r[0] below, which would not exist if the label had not been found.
    ASSERT_EQ(r.size(), 1u) << c.label;
    EXPECT_EQ(r[0].substr(r[0].size() - 12), c.z) << c.label;
  }
}

TEST(Geometry, Cell) {
  const char* atoms = "[Atoms]\nC 1 6 0 0 0\n";
  // Nine values in three records over five lines, with a surplus 99 that must not slip into the
  // second vector.
  const char* cell = "[Cell]\n1 2 3 99\n4\n5\n6\n7 8 9\n";
  for (std::string text :
       {std::string(cell) + atoms + "[FREQ]\n", std::string(atoms) + cell + "[FREQ]\n"}) {
    geo g = read_geometry(text);
    EXPECT_TRUE(g.m.has_cell);
    EXPECT_EQ(g.m.cell[0][0], 1);
    EXPECT_EQ(g.m.cell[0][2], 3);
    EXPECT_EQ(g.m.cell[1][0], 4);
    EXPECT_EQ(g.m.cell[1][2], 6);
    EXPECT_EQ(g.m.cell[2][0], 7);
    EXPECT_EQ(g.m.cell[2][2], 9);
    std::vector<std::string> r = rows(g.out);
    ASSERT_EQ(r.size(), 4u);
    // Row 4 is the third vector: one atom comes first, then the vectors as rows 2 to 4, marked
    // with -2.
    EXPECT_EQ(r[3], "      4         -2           0        7.000000    8.000000    9.000000");
  }
  // The flag has to stay false without the section, as it tells a model with a cell from one
  // without.
  EXPECT_FALSE(read_geometry(std::string(atoms) + "[FREQ]\n").m.has_cell);
  EXPECT_EQ(failure_of([&] { read_geometry(std::string(atoms) + "[Cell]\n1 2 3\n4 5 6\n7 8\n"); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden:6: reading cell vector 3 of [Cell]: expected 3 values");
}

TEST(Geometry, FrCoord) {
  // The blank line does not end the list; the next line with a '[' does.
  geo g = read_geometry("[FR-COORD]\nC1 0 0 1\n\nbq 1 0 0\nCL 0 1 0\n[FR-NORM-COORD]\n");
  EXPECT_TRUE(g.m.from_fr_coord);
  ASSERT_EQ(g.m.atom_count, 3);
  EXPECT_EQ(g.m.atomic_numbers, (std::vector<int32_t>{6, 0, 17}));
  // With both sections [Atoms] is used.
  g = read_geometry("[FR-COORD]\nC 0 0 1\n[Atoms]\nO 1 8 0 0 0\nH 2 1 0 0 1\n[FREQ]\n");
  EXPECT_FALSE(g.m.from_fr_coord);
  EXPECT_EQ(g.m.atomic_numbers, (std::vector<int32_t>{8, 1}));
  // A record that the file ends inside reports the end of file, before its
  // symbol ('[' here) is looked at; a whole record with an unknown symbol
  // names it.
  EXPECT_EQ(failure_of([] { read_geometry("[FR-COORD]\nH\n0 0 0\n["); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden:4: reading atom 2 of [FR-COORD]: expected 4 values");
  EXPECT_EQ(failure_of([] { read_geometry("[FR-COORD]\nH 0 0 0\nQq\n1 2 3\n[FREQ]\n"); }),
            "t.molden:3: reading the element symbol of atom 2 of [FR-COORD]: unknown element "
            "symbol 'Qq'");
}

TEST(Elements, Symbols) {
  const struct {
    const char* symbol;
    int32_t z;
  } cases[] = {{"H", 1},    {"he", 2},  {"C1", 6},  {"O_2", 8}, {"CL", 17}, {"cl3", 17},
               {"Og", 118}, {"X", 0},   {"bq", 0},  {"Bq7", 0}, {"Xx", -1}, {"", -1},
               {"1C", -1},  {"Hx", -1}, {"Ca", 20}, {"CA", 20}};
  // Prints the symbol on a mismatch, which the bare numbers would not reveal.
  for (const auto& c : cases)
    EXPECT_EQ(element_number(c.symbol), c.z) << c.symbol;
}

model read_vib(const std::string& text, int32_t atom_count, std::string* console = nullptr) {
  // Starts from an empty model with nothing but the atom count set, which fixes the values per
  // mode at three times that number.
  model m;
  m.atom_count = atom_count;
  molden_file f = mem_file(text);
  sink con, out;
  convert_vibrations(f, m, con, out);
  EXPECT_EQ(out.ch.buf, " \r\n");
  if (console)
    *console = con.ch.buf;
  return m;
}

TEST(Vibrations, SectionsAndCounts) {
  std::string con;
  // Two lines of [FREQ] hold a number, which gives two modes; the sign of -200 is kept. The second
  // mode has four values for one atom, and the fourth is left behind with its line.
  model m = read_vib("[FREQ]\n100 7\n\n-200\n\n[FR-NORM-COORD]\nvib 1\n1 2\n3\nvib 2\n4 5 6 7\n"
                     "[INT]\n1 2\n2\n",
                     1, &con);
  EXPECT_EQ(con, " Number of frequencies:         2\r\n");
  EXPECT_EQ(m.frequencies, (std::vector<double>{100, -200}));
  EXPECT_EQ(m.displacements, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m.intensities, (std::vector<double>{974.85541, 2 * 974.85541}));

  m = read_vib("[FREQ]\n100\n[FR-NORM-COORD]\nvib 1\n1 2 3\n", 1, &con);
  EXPECT_EQ(con, " Number of frequencies:         1\r\n"
                 " Note: [INT] field cannot be found, all intensities are set to zero\r\n");
  // One zero for the one mode, not an empty vector.
  EXPECT_EQ(m.intensities, (std::vector<double>{0}));
}

// The largest [INT] value as read, whatever the unit, and whether it is too
// large for atomic units.
TEST(Vibrations, IntensityUnitCheck) {
  const intensity_unit au = intensity_unit::au, km_per_mol = intensity_unit::km_per_mol,
                       automatic = intensity_unit::automatic;
  const struct {
    const char* ints;
    intensity_unit unit;
    double largest_int_value;
    bool doubtful;
  } cases[] = {
      {"0.126279\n0.032068\n", au, 0.126279, false}, // atomic units, as CP2K writes them
      {"10\n0\n", au, 10, false},                    // the limit itself can be atomic units
      {"0\n10.001\n", au, 10.001, true},
      {"0.5\n82.72\n", au, 82.72, true},          // km/mol read as au
      {"0.5\n82.72\n", km_per_mol, 82.72, false}, // km/mol said so
      {"0.5\n82.72\n", automatic, 82.72, false},  // decided km/mol
      {"0.5\n8.72\n", automatic, 8.72, false},    // assumed au, and not doubtful
      {"-50\n3\n", au, 3, false},                 // only a large positive value says km/mol
      {"-50\n-3\n", au, 0, false},
      {nullptr, au, 0, false}, // no [INT]
  };
  // With the automatic unit, 82.72 is settled as km/mol and raises no doubt, while 8.72 is below
  // the limit of 10 and counts as atomic units. In both cases the largest value stays as it was
  // read and is not converted.
  for (const auto& c : cases) {
    std::string text = "[FREQ]\n100\n200\n[FR-NORM-COORD]\nvib 1\n1 2 3\nvib 2\n4 5 6\n";
    if (c.ints)
      text += std::string("[INT]\n") + c.ints;
    model m;
    m.atom_count = 1;
    m.opt.int_unit = c.unit;
    molden_file f = mem_file(text);
    std::string what = c.ints ? c.ints : "(none)";
    EXPECT_EQ(failure_of([&] {
                count_modes(f, m);
                // The unit is settled after the modes are read, since the decision rests on the
                // largest intensity found, and it is skipped when read_modes returns false.
                if (read_modes(f, m))
                  settle_int_unit(f, m);
              }),
              "(no failure)")
        << what;
    EXPECT_EQ(m.largest_int_value, c.largest_int_value) << what;
    EXPECT_EQ(int_unit_doubtful(m), c.doubtful) << what;
  }
}

TEST(Vibrations, Failures) {
  // [FREQ] is there but holds nothing, and [FR-NORM-COORD] is absent. The report names no line, as
  // the fault belongs to the file and not to a place in it.
  EXPECT_EQ(failure_of([] { read_vib("[FREQ]\n[INT]\n", 1); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden: no [FR-NORM-COORD] section: the file holds no vibrational analysis; "
            "write the Molden file from a frequency calculation");
  // The order of the two sections is not what fails: the count of frequencies needs a label after
  // the last one.
  EXPECT_EQ(failure_of([] { read_vib("[FR-NORM-COORD]\n[FREQ]\n1\n", 1); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden:3: the file ends inside [FREQ], where another section label must follow "
            "its last line");
  EXPECT_EQ(
      failure_of([] { read_vib("[FREQ]\n1\n2\n[FR-NORM-COORD]\nvib 1\n1 2 3\nvib 2\n1 2\n", 1); }),
      "end-of-file during read, unit 10, file t.molden\n"
      "t.molden:8: reading mode 2 of [FR-NORM-COORD]: expected 3 values");
  // Displacements are numbered from 1 within their mode, so the 'x' between 1 and 3 is number 2.
  EXPECT_EQ(failure_of([] { read_vib("[FREQ]\n1\n[FR-NORM-COORD]\nvib 1\n1 x 3\n", 1); }),
            "t.molden:5: reading displacement 2 of mode 1 of [FR-NORM-COORD]: cannot read 'x' as "
            "a real number");
  // Counts that claim far more values than the file holds end in a report,
  // not in an allocation of their product.
  std::string claims = "[FREQ]\n";
  // The claim comes to 3 * 100000000 * 2000 values, several terabytes as doubles, against the
  // three that follow.
  for (int i = 0; i < 2000; ++i)
    claims += "1\n";
  claims += "[FR-NORM-COORD]\nvib 1\n1 2 3\n";
  EXPECT_NE(failure_of([&] { read_vib(claims, 100000000); }).find("end-of-file during read"),
            std::string::npos);
}

// [RMASS] (OpenMolcas: a leading blank, last in the file) or else [MASS]
// (Gabedit: two columns), one value for each [FREQ] line, in any order.
TEST(Vibrations, ReducedMasses) {
  const std::string modes = "[FREQ]\n0\n100\n200\n[FR-NORM-COORD]\nv\n1 2 3\nv\n4 5 6\nv\n7 8 9\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<double> want;
    // The full report, or null when the read is to succeed.
    const char* failure;
  } cases[] = {
      {"none", modes, {}, nullptr},
      {"[RMASS] last, leading blanks",
       modes + " [RMASS]\n   6.0     \n 1.5\n 2.5E-000\n",
       {6, 1.5, 2.5},
       nullptr},
      {"[MASS], two columns, before the modes",
       "[MASS]\n6 9\n1.5 9\n2.5 9\n" + modes,
       {6, 1.5, 2.5},
       nullptr},
      {"blank lines around the values",
       modes + "[MASS]\n\n6\n1.5\n\n2.5\n\n[X]\n",
       {6, 1.5, 2.5},
       nullptr},
      {"[RMASS] wins, after [MASS]",
       modes + "[MASS]\n1\n1\n1\n[RMASS]\n2\n3\n4\n",
       {2, 3, 4},
       nullptr},
      {"[RMASS] wins, before [MASS]",
       "[RMASS]\n2\n3\n4\n[MASS]\n1\n1\n1\n" + modes,
       {2, 3, 4},
       nullptr},
      {"[MASS] is not found in [RMASS]", modes + "[RMASS]\n2\n3\n4\n", {2, 3, 4}, nullptr},
      {"one short, at the end",
       modes + "[RMASS]\n2\n3\n",
       {},
       "end-of-file during read, unit 10, file t.molden\n"
       "t.molden:14: reading mode 3 of [RMASS]: expected 1 value"},
      {"one short, before a section",
       modes + "[MASS]\n2\n3\n[X]\n",
       {},
       "t.molden:15: reading the reduced mass of mode 3 of [MASS]: cannot read '[X]' as a real "
       "number"},
      {"one more",
       modes + "[MASS]\n2 1\n3 1\n4 1\n\n5 1\n[X]\n",
       {},
       "t.molden:17: reading [MASS]: more lines than the 3 of [FREQ], one reduced mass a mode: "
       "'5 1'"},
      {"not a number",
       modes + "[RMASS]\n2\n-\n4\n",
       {},
       "t.molden:14: reading the reduced mass of mode 2 of [RMASS]: cannot read '-' as a real "
       "number"},
  };
  for (const auto& c : cases) {
    model m;
    m.atom_count = 1;
    molden_file f = mem_file(c.text);
    std::string got = failure_of([&] {
      count_modes(f, m);
      read_modes(f, m);
      // A file without either section is no failure: the call returns false and leaves the vector
      // empty.
      EXPECT_EQ(read_reduced_masses(f, m), !c.want.empty()) << c.what;
    });
    EXPECT_EQ(got, c.failure ? c.failure : "(no failure)") << c.what;
    // Compared after failures too, where a list that broke off part of the way must not remain in
    // the model.
    EXPECT_EQ(m.reduced_masses, c.want) << c.what;
  }
}

// The counts of the model stay below INT32_MAX with room for what is
// numbered after them (three cell rows after the atoms), and the product of
// atoms and modes is checked before an array of it is made. Files that
// large are not made here: the count logic is called directly.
TEST(Counts, LimitsOfTheModel) {
  // The file is empty and serves the reports alone, which take the name t.molden from it.
  molden_file f = mem_file("");
  const int64_t max = INT32_MAX;
  const struct {
    int64_t n;
    int32_t room;
    bool ok;
  } counts[] = {
      {0, 3, true},       {max - 4, 3, true}, {max - 3, 3, false}, {max, 3, false},
      {max - 1, 0, true}, {max, 0, false},    {max + 1, 0, false}, {int64_t(1) << 40, 0, false},
  };
  for (const auto& c : counts) {
    // The text passed in names what is counted and appears in the report after "too many".
    std::string msg = failure_of([&] { fit_count(f, c.n, c.room, "atom lines in [Atoms]"); });
    if (c.ok)
      EXPECT_EQ(msg, "(no failure)") << c.n;
    else
      EXPECT_EQ(msg, "t.molden: too many atom lines in [Atoms]") << c.n;
  }
  EXPECT_EQ(mode_values(f, 1000, 3000), 9000000);
  EXPECT_EQ(mode_values(f, 0, INT32_MAX - 1), 0);
  EXPECT_EQ(mode_values(f, INT32_MAX - 4, 0), 0);
  // Fails on the product, not on the counts, each of which is within its own limit; both are named
  // in the report.
  EXPECT_EQ(
      failure_of([&] { mode_values(f, INT32_MAX - 4, INT32_MAX - 1); }),
      "t.molden: too many values for the normal modes: 2147483643 atoms and 2147483646 modes");
  // 2^20 atoms times 2^20 modes times 3 is 3 * 2^40, which fits in 64 bits, so the function
  // returns it and does not judge whether such an array could be made.
  EXPECT_EQ(mode_values(f, 1 << 20, 1 << 20), int64_t(3) << 40); // held back by the file's size
}

} // namespace
