// gaussian_log/: the fixed-column fields, free-format lines and layouts,
// then the blocks of the output: the mode selection, the frequency blocks
// and the five-decimal ones, and the trailer.
#include "gaussian_log/fields.h"
#include "gaussian_log/freqblock.h"
#include "gaussian_log/thermo.h"
#include "gaussian_log/thermochemistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One case of an F field: width w, decimals d, value v and the exact bytes expected. Where the
// field fits or overflows alike, want is w characters long, because an overflowing field is filled
// with asterisks and keeps its width.
struct fcase {
  int w, d;
  double v;
  // The first character also carries meaning: expect_f_on_channel takes a leading '*' as the sign
  // that the field overflowed and that the channel must have counted it.
  const char* want;
};

// These rows go through expect_f and so through both formatting routes. Width is spent in order:
// digits, point and sign must fit, and a leading 0 is dropped only when it is the one character
// too many. So -0.125 is "-0.12" in five columns, "-.12" in four and asterisks in three.
const fcase fcases[] = {
    {12, 6, 1.5, "    1.500000"},
    {12, 6, -0.0000004, "   -0.000000"}, // negative, rounds to zero: sign kept
    {12, 6, -0.0, "    0.000000"},       // negative zero: no sign
    {7, 2, 0.125, "   0.12"},            // exactly halfway: even digit
    {7, 2, 0.375, "   0.38"},
    {7, 2, -0.125, "  -0.12"},
    {7, 2, 2.675, "   2.67"}, // the nearest double lies below the halfway point
    {7, 2, -0.004, "  -0.00"},
    {8, 6, 0.0, "0.000000"},  // the leading 0 fits exactly
    {8, 6, -0.5, "-.500000"}, // no room for the leading 0
    {8, 6, 12.0, "********"},
    {7, 3, 9.9996, " 10.000"},
    {6, 3, 99.9996, "******"}, // rounds to 100.000, seven characters
    {12, 4, 1234.56789, "   1234.5679"},
    {12, 4, -1234.56789, "  -1234.5679"},
    {12, 4, 0.0, "      0.0000"},
    {7, 2, 0.5, "   0.50"},
    {7, 2, -0.5, "  -0.50"},
    {7, 2, 1e-300, "   0.00"},
    {7, 2, 0.005, "   0.01"}, // the double is a little above 0.005
    {7, 2, 0.015, "   0.01"}, // ... and this one a little below 0.015
    {5, 2, -0.125, "-0.12"},
    {4, 2, -0.125, "-.12"},
    {3, 2, -0.125, "***"},
    {3, 2, 0.125, ".12"},
    {12, 6, 1e300, "************"},
    {20, 9, 0.0, "         0.000000000"},
    {10, 3, 298.15, "   298.150"},
    {10, 5, 1.0, "   1.00000"},
    // No decimals: the point stays, as in Fortran.
    {5, 0, 3.0, "   3."},
    {5, 0, -2.5, "  -2."}, // halfway: even digit
    {5, 0, 3.5, "   4."},
    {2, 0, 12.0, "**"},
    // Wider than any field the program writes.
    {70, 3, -1.5, "                                                                -1.500"},
};

// On a channel the same bytes, and a field of asterisks counted, once.
void expect_f_on_channel(const fcase& c) {
  channel ch;
  put_f(ch, c.w, c.d, c.v);
  EXPECT_EQ(ch.buf, c.want) << "put_f F" << c.w << "." << c.d << " of " << c.v;
  // The count is per field, not per asterisk: F8.6 of 12.0 gives eight asterisks but raises
  // overflow_count by one.
  EXPECT_EQ(ch.overflow_count, c.want[0] == '*' ? 1 : 0)
      << "F" << c.w << "." << c.d << " of " << c.v;
  // Lines are numbered from 1, which leaves 0 to mean that no field has overflowed yet.
  EXPECT_EQ(ch.first_overflow_line, c.want[0] == '*' ? 1 : 0);
}

// Both routes of the F field give the expected bytes.
void expect_f(const fcase& c) {
  // The two routes write to strings of their own, so that each is held against the table and a
  // failure message tells which of them differs.
  std::string fast, exact;
  fmt_f(fast, c.w, c.d, c.v);
  fmt_f_exact(exact, c.w, c.d, c.v);
  // Both must round the double's exact binary value and send true ties to the even digit. 0.125 is
  // such a tie and gives 0.12. 2.675 only looks like one, since its double lies below, and gives
  // 2.67. A shortcut that adds a half and truncates would break the first case.
  EXPECT_EQ(fast, c.want) << "F" << c.w << "." << c.d << " of " << c.v;
  EXPECT_EQ(exact, c.want) << "exact F" << c.w << "." << c.d << " of " << c.v;
  expect_f_on_channel(c);
}

TEST(FieldF, TableOfValues) {
  for (const fcase& c : fcases) {
    expect_f(c);
  }
}

// Overflow is decided after rounding, on the double nearest to each bound.
TEST(FieldF, OverflowBoundaries) {
  // Each bound is tried with a value well inside, one just outside and one just inside. In F12.4,
  // 9999999.99996 rounds to 10000000.0000, which takes thirteen characters and overflows, while
  // 9999999.99994 rounds down and fills the twelve exactly. A minus sign costs one column, so the
  // negative bound is a tenth of the positive one.
  const fcase cases[] = {
      // F12.4: 9999999.99995 and up, -999999.99995 and down overflow.
      {12, 4, 9999999.9999, "9999999.9999"},
      {12, 4, 9999999.99996, "************"},
      {12, 4, 9999999.99994, "9999999.9999"},
      {12, 4, -999999.9999, "-999999.9999"},
      {12, 4, -999999.99996, "************"},
      {12, 4, -999999.99994, "-999999.9999"},
      // F7.2: 9999.995 and -999.995 overflow.
      {7, 2, 9999.99, "9999.99"},
      {7, 2, 9999.996, "*******"},
      {7, 2, 9999.994, "9999.99"},
      {7, 2, -999.99, "-999.99"},
      {7, 2, -999.996, "*******"},
      {7, 2, -999.994, "-999.99"},
      // F12.6: 99999.9999995 and -9999.9999995.
      {12, 6, 99999.999999, "99999.999999"},
      {12, 6, 99999.9999996, "************"},
      {12, 6, 99999.9999994, "99999.999999"},
      {12, 6, -9999.999999, "-9999.999999"},
      {12, 6, -9999.9999996, "************"},
      {12, 6, -9999.9999994, "-9999.999999"},
      // F8.6: below 9.9999995 fits; negatives lose their leading 0.
      {8, 6, 9.999999, "9.999999"},
      {8, 6, 9.9999996, "********"},
      {8, 6, 9.9999994, "9.999999"},
      {8, 6, -0.9999994, "-.999999"},
      {8, 6, -0.9999996, "********"},
  };
  // In the F8.6 rows, -0.9999994 fits because its leading 0 can go. -0.9999996 rounds to
  // -1.000000, nine characters, and the 1 cannot be dropped, so a check made before rounding would
  // let it through wrongly.
  for (const fcase& c : cases) {
    expect_f(c);
  }
  // The quoted bounds themselves: their nearest doubles lie on either side,
  // and the rounding of that double decides.
  const fcase bounds[] = {
      {7, 2, 9999.995, "*******"},            // 9999.99500000000080...
      {7, 2, -999.995, "*******"},            // -999.99500000000000454...
      {12, 4, 9999999.99995, "9999999.9999"}, // 9999999.99994999915...
      {12, 4, -999999.99995, "-999999.9999"}, // -999999.99994999996...
      {12, 6, 99999.9999995, "99999.999999"}, // 99999.99999949999...
      {12, 6, -9999.9999995, "-9999.999999"}, // -9999.99999949999...
      {8, 6, 9.9999995, "9.999999"},          // 9.99999949999999948...
  };
  // Two rows that look alike end differently here. The double for 9999.995 is a little above it
  // and rounds to 10000.00, eight characters in a field of seven. The double for 9999999.99995 is
  // a little below and rounds down, so it still fits. Comparing with a decimal bound typed into
  // the code would not be enough to tell them apart.
  for (const fcase& c : bounds) {
    expect_f(c);
  }
}

// Infinity is spelled in full when the width allows it and as Inf otherwise, with the minus sign
// counted in both. At width 8 "Infinity" just fits, but "-Infinity" needs nine and becomes "-Inf".
// Below four columns "-Inf" overflows too, and NaN needs three.
TEST(FieldF, NotANumberAndInfinity) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const fcase cases[] = {
      {12, 4, nan, "         NaN"},
      {12, 4, inf, "    Infinity"},
      {12, 4, -inf, "   -Infinity"},
      {7, 2, inf, "    Inf"},
      {7, 2, -inf, "   -Inf"},
      {8, 6, inf, "Infinity"},
      {8, 6, -inf, "    -Inf"},
      {3, 1, -inf, "***"},
      {3, 1, nan, "NaN"},
      {2, 1, nan, "**"},
  };
  // These values are run through fmt_f and put_f but not through fmt_f_exact, so this table sets
  // no rule for what the exact route does with them.
  for (const fcase& c : cases) {
    std::string s;
    fmt_f(s, c.w, c.d, c.v);
    EXPECT_EQ(s, c.want) << "F" << c.w << "." << c.d << " of " << c.v;
    // Asterisks that stand for an infinity or a NaN are counted like those of a number that is too
    // large.
    expect_f_on_channel(c);
  }
}

TEST(FieldI, TableOfValues) {
  struct icase {
    int w;
    int64_t v;
    const char* want;
  } cases[] = {
      {4, -5, "  -5"},
      {3, -12, "-12"},
      {2, 123, "**"},
      {2, -12, "**"},
      {7, 0, "      0"},
      {10, 2147483647, "2147483647"},
      {11, -2147483647 - 1, "-2147483648"},
  };
  // Each value is formatted once into a string and once on a new channel, so put_i must give the
  // bytes of fmt_i and also keep the count.
  for (const icase& c : cases) {
    std::string s;
    fmt_i(s, c.w, c.v);
    EXPECT_EQ(s, c.want) << "I" << c.w << " of " << c.v;
    channel ch;
    put_i(ch, c.w, c.v);
    EXPECT_EQ(ch.buf, c.want);
    EXPECT_EQ(ch.overflow_count, c.want[0] == '*' ? 1 : 0) << "I" << c.w << " of " << c.v;
  }
}

// Lines are counted however they end, and the first field of asterisks
// keeps its line while later ones only add to the count.
TEST(Overflow, CountAndLineOfTheFirst) {
  // The line of an overflow is lines_ended plus one at the moment the field is formatted, so the
  // count of ended lines has to be right whether a line was ended by write_free, by a slash in a
  // layout, by the end of write_fields or by end_line.
  channel ch;
  write_free(ch, "a");                                       // line 1
  write_fields(ch, "I3, /, F7.2", {5, 1.5});                 // lines 2 and 3
  write_fields(ch, "I2, F7.2, F5.1", {7, 1e4, -1e3}, false); // line 4, two
  EXPECT_EQ(ch.overflow_count, 2);
  EXPECT_EQ(ch.first_overflow_line, 4);
  end_line(ch);
  // The _at functions write into the caller's memory and return the position after the field, with
  // no terminating NUL. The widest use here is 7 + 4 = 11 characters, within the 16, and the
  // string is built from the two pointers for that reason.
  char row[16];
  char* p = fmt_f_at(row, 7, 2, 9999.995, &ch); // line 5: rounds up, one digit too many
  p = fmt_i_at(p, 4, 12345, &ch);
  EXPECT_EQ(std::string(row, p), "***********");
  // The row is reused from its start. -999.99 fills all seven columns and -999 all four, so these
  // are the tightest fits that must not be counted.
  p = fmt_f_at(row, 7, 2, -999.99, &ch); // fits: not counted
  EXPECT_EQ(std::string(row, p), "-999.99");
  p = fmt_i_at(row, 4, -999, &ch);
  EXPECT_EQ(std::string(row, p), "-999");
  // The channel argument is optional. Without one the field is still filled with asterisks, but no
  // count changes, which is why the total below is 4 and not 5.
  fmt_f_at(row, 7, 2, 1e9); // without a channel: nothing to count on
  EXPECT_EQ(ch.overflow_count, 4);
  EXPECT_EQ(ch.first_overflow_line, 4);
  // Fields written into row do not reach the channel's buffer and end no line, so the number is
  // the same as after end_line.
  EXPECT_EQ(ch.lines_ended, 4);

  channel late;
  write_fields(late, "A, /, A", {"x", "y"});
  put_f(late, 3, 1, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(late.first_overflow_line, 3);
}

// Assigning a new channel resets the buffer, the open line and the counts together, so no case
// below starts on a line that the one before it left open.
channel mem() { return channel(); }

// What write_free does without items depends on the state of the channel. On a new line it writes
// one blank and CR LF; after pieces written with false it adds just the CR LF that ends them,
// without a blank.
TEST(Layouts, FreeFormatAndOpenLines) {
  channel ch = mem();
  write_free(ch);
  EXPECT_EQ(ch.buf, " \r\n");

  // Three open pieces, then a free-format write with no items ends the line.
  ch = mem();
  write_fields(ch, "I23", {1}, false);
  write_fields(ch, "I23", {2}, false);
  write_fields(ch, "I23", {3}, false);
  write_free(ch);
  EXPECT_EQ(ch.buf, std::string(22, ' ') + "1" + std::string(22, ' ') + "2" + std::string(22, ' ') +
                        "3\r\n");

  ch = mem();
  // The slash ends a line that holds nothing, so the output begins with a bare CR LF. A layout
  // adds no leading blank of its own, so the blank before "Normal" has to be in the text.
  write_fields(ch, "/, A", {" Normal termination of Gaussian"});
  EXPECT_EQ(ch.buf, "\r\n Normal termination of Gaussian\r\n");

  ch = mem();
  write_fields(ch, "11X, F12.4", {1.0}, false);
  write_fields(ch, "11X, F12.4", {2.0}, false);
  write_free(ch);
  EXPECT_EQ(ch.buf,
            std::string(11, ' ') + "      1.0000" + std::string(11, ' ') + "      2.0000\r\n");
  // Each piece takes 11 skipped columns and 12 for the number, 23 in all. Two of them make 46, and
  // the line end adds 2.
  EXPECT_EQ(ch.buf.size(), 46u + 2);

  ch = mem();
  // Free-format text gets one leading blank, which the caller must not put into the string as
  // well.
  write_free(ch, "Loading");
  EXPECT_EQ(ch.buf, " Loading\r\n");
}

// Data fields take the values in order, while nX and quoted text take none. A repeat count asks
// for that many values, so 3F12.6 uses three. Integers are accepted in F fields: a plain 0 in
// F10.3 prints as 0.000.
TEST(Layouts, FieldsOfTheProgramsLayouts) {
  struct lcase {
    const char* layout;
    std::initializer_list<field_value> values;
    const char* want;
  };
  const lcase cases[] = {
      {"A, F20.9", {" SCF Done:", 0.0}, " SCF Done:         0.000000000\r\n"},
      {"I7, I11, I12, 4X, 3F12.6",
       {1, 6, 0, 0.0, 0.529177210903, -1.058354421806},
       "      1          6           0        0.000000    0.529177   -1.058354\r\n"},
      {"\" Number of frequencies:\", I10", {9}, " Number of frequencies:         9\r\n"},
      {"I6, I4, 2X, 3F7.2", {1, 6, 0.0, 0.88, 0.0}, "     1   6     0.00   0.88   0.00\r\n"},
      {"\" Temperature\", F10.3, \" Kelvin.  Pressure\", F10.5, \" Atm.\"",
       {0, 0},
       " Temperature     0.000 Kelvin.  Pressure   0.00000 Atm.\r\n"},
      // The layout stops at the first data field without a value; the
      // literals before it are written.
      {"\" Temperature\", F10.3, \" Kelvin.  Pressure\", F10.5, \" Atm.\"",
       {0},
       " Temperature     0.000 Kelvin.  Pressure\r\n"},
      {"\" Electronic energy=                          \", F20.6",
       {0},
       " Electronic energy=                                      0.000000\r\n"},
      {"22X, \"A\"", {}, "                      A\r\n"},
      // A literal without its closing mark runs to the end; a count with
      // no field after it ends the layout.
      {"\" Open, I5", {1}, " Open, I5\r\n"},
      {"I3, 2", {7}, "  7\r\n"},
      {"I70", {-12}, "                                                                   -12\r\n"},
  };
  // A layout that stops early still ends its line, as the wanted CR LF in those rows shows. The
  // I70 row checks that padding is not held to the widths of the usual layouts.
  for (const lcase& c : cases) {
    channel ch = mem();
    write_fields(ch, c.layout, c.values);
    EXPECT_EQ(ch.buf, c.want) << c.layout;
  }
}

// The result holds positions in the frequency list, counted from 0, and not the frequencies: {100,
// 0, 200} gives 0 and 2. The block writers use these positions to find a mode's data, so the order
// of the list has to be kept.
TEST(ModeSelection, NonzeroFrequenciesInListOrder) {
  // NaN compares unequal to everything, zero included, so a plain test against zero keeps it. The
  // same test treats -0.0 as zero and drops it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<double> freq;
    std::vector<int32_t> want;
  } cases[] = {
      {"six zeros then two", {0, 0, 0, 0, 0, 0, 500, 600}, {6, 7}},
      {"a zero in the middle", {100, 0, 200}, {0, 2}},
      {"negative zero is zero", {-0.0, 300}, {1}},
      {"a negative frequency is kept", {-250, 0, 10}, {0, 2}},
      {"all zero", {0, 0, 0}, {}},
      {"NaN is not zero", {nan, 0}, {0}},
      {"none", {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(select_modes(c.freq), c.want) << c.what;
}

// The blocks of three for one to four written modes after two zero ones:
// a partial block, one whole block, and a whole block and a partial one.
// Mode k (from 1) has frequency 100 k, intensity 0.01 k au (9.7485541 k
// km/mol), and on atom a (from 1) the displacement 0.1 (k + 2), -0.01 a,
// 0.6 - 0.1 a.
TEST(FreqBlocks, PartialLastBlocks) {
  // The heading numbers count written modes and not positions in the model: the mode at position 2
  // is labelled 1, because the two zero modes before it are skipped. The blanks at the end of the
  // column heading belong to the expected bytes.
  const char* const one = "                      1\r\n"
                          "                      A\r\n"
                          " Frequencies --    100.0000\r\n"
                          " IR Inten    --      9.7486\r\n"
                          "  Atom  AN      X      Y      Z  \r\n"
                          "     1   6     0.30  -0.01   0.50\r\n"
                          "     2   8     0.30  -0.02   0.40\r\n"
                          "     3   8     0.30  -0.03   0.30\r\n";
  // A further mode adds columns to the right and leaves the first ones as they were, so the first
  // column here must equal the block for one mode.
  const char* const two = "                      1                      2\r\n"
                          "                      A                      A\r\n"
                          " Frequencies --    100.0000               200.0000\r\n"
                          " IR Inten    --      9.7486                19.4971\r\n"
                          "  Atom  AN      X      Y      Z        X      Y      Z  \r\n"
                          "     1   6     0.30  -0.01   0.50     0.40  -0.01   0.50\r\n"
                          "     2   8     0.30  -0.02   0.40     0.40  -0.02   0.40\r\n"
                          "     3   8     0.30  -0.03   0.30     0.40  -0.03   0.30\r\n";
  const char* const three =
      "                      1                      2                      3\r\n"
      "                      A                      A                      A\r\n"
      " Frequencies --    100.0000               200.0000               300.0000\r\n"
      " IR Inten    --      9.7486                19.4971                29.2457\r\n"
      "  Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z  \r\n"
      "     1   6     0.30  -0.01   0.50     0.40  -0.01   0.50     0.50  -0.01   0.50\r\n"
      "     2   8     0.30  -0.02   0.40     0.40  -0.02   0.40     0.50  -0.02   0.40\r\n"
      "     3   8     0.30  -0.03   0.30     0.40  -0.03   0.30     0.50  -0.03   0.30\r\n";
  // The second block repeats all its headings and the atom columns, and its mode number goes on
  // from the first block: it starts at 4, not at 1.
  const char* const fourth = "                      4\r\n"
                             "                      A\r\n"
                             " Frequencies --    400.0000\r\n"
                             " IR Inten    --     38.9942\r\n"
                             "  Atom  AN      X      Y      Z  \r\n"
                             "     1   6     0.60  -0.01   0.50\r\n"
                             "     2   8     0.60  -0.02   0.40\r\n"
                             "     3   8     0.60  -0.03   0.30\r\n";
  const struct {
    int written;
    std::string want; // after the heading
  } cases[] = {
      {1, one},
      {2, two},
      {3, three},
      {4, std::string(three) + fourth},
  };
  for (const auto& c : cases) {
    // The vectors of the model run in parallel, one entry per mode or per atom, so the two zero
    // modes need intensities and displacements too. Leaving these out would shift the data of
    // every later mode.
    model m;
    m.atom_count = 3;
    m.atomic_numbers = {6, 8, 8};
    m.mode_count = c.written + 2;
    m.frequencies = {0, 0};
    m.intensities = {0, 0};
    for (int k = 1; k <= c.written; ++k) {
      m.frequencies.push_back(100.0 * k);
      // The model holds the intensity in km/mol, so the value in atomic units is multiplied here.
      // For k = 3 this gives 29.2456623, printed as 29.2457.
      m.intensities.push_back(0.01 * k * 974.85541);
    }
    // Displacements lie in one flat vector: mode by mode, then atom by atom, then x, y, z. The
    // first written mode is at position 2 and gets 0.1 * 3 = 0.30 as x. A writer that forgot to go
    // through the selected positions would print 0.10 there.
    for (int mode = 0; mode < m.mode_count; ++mode)
      for (int a = 1; a <= 3; ++a)
        m.displacements.insert(m.displacements.end(), {0.1 * (mode + 1), -0.01 * a, 0.6 - 0.1 * a});
    std::vector<int32_t> written = select_modes(m.frequencies);
    // The block writers look modes up through this list, so a wrong length has to stop the test
    // before they run.
    ASSERT_EQ(written.size(), static_cast<size_t>(c.written));
    channel out;
    write_freq_heading(out);
    // The length of the heading is noted so that the comparison can begin after it and the table
    // needs to hold the blocks alone.
    size_t heading = out.buf.size();
    // Blocks hold up to three modes: four written modes make block 0 with three columns and block
    // 1 with one. The caller writes the head first and then one row per atom, since neither
    // function writes the other's part.
    for (int32_t b = 0; b < count_blocks(c.written); ++b) {
      write_block_head(out, m, written, b);
      for (int32_t a = 0; a < m.atom_count; ++a)
        write_block_row(out, m, written, b, a);
    }
    EXPECT_EQ(out.buf.substr(heading), c.want) << c.written << " written modes";
    EXPECT_EQ(out.overflow_count, 0);
  }
}

// The five-decimal blocks: the second of two (modes 6 and 7) whole, in both
// layouts, with fields at their limits (asterisks keep the width).
TEST(HpBlocks, LinesOfTheLastBlock) {
  // Eight modes with one zero leave seven to write, at positions 0, 1, 3, 4, 5, 6 and 7. With five
  // to a block, block 1 holds the last two, positions 6 and 7, which are numbered 6 and 7 from 1
  // because the one skipped mode makes up for counting from 0.
  model m;
  m.atom_count = 2;
  m.atomic_numbers = {8, 118};
  m.mode_count = 8;
  m.frequencies = {100, 200, 0, 300, 400, 500, 600, -700.5};
  // 12.34566 rounds to 12.3457. 100000 with four decimals takes eleven characters in a column of
  // ten, so it turns into asterisks that touch the number before them. The zeros belong to modes
  // outside the tested block.
  m.intensities = {0, 0, 0, 0, 0, 0, 12.34566, 100000};
  m.reduced_masses = {9, 9, 9, 9, 9, 9, 1.00786, 15.9949};
  // Six numbers per mode, three for each of the two atoms, all zero at first. The two modes that
  // the block prints are filled in below.
  m.displacements.assign(8 * 6, 0.0);
  // 1000 fills its ten columns exactly as 1000.00000, while -1000 in the other mode needs eleven
  // and overflows. -0.000004 keeps its sign when it rounds to zero, and -0.0 prints without one.
  const double six[6] = {0.000004, -0.000004, 1000, -0.123456, -0.0, 0.7};
  const double seven[6] = {-1000, 0.92, -0.33, 0.5, -0.5, 0.1};
  for (int k = 0; k < 6; ++k) {
    m.displacements[6 * 6 + k] = six[k]; // position 6: written mode 6
    m.displacements[7 * 6 + k] = seven[k];
  }
  std::vector<int32_t> written = select_modes(m.frequencies);
  // Seven written modes must make two blocks. The calls after it pin the rounding up: none for 0,
  // one for a full 5, and a second as soon as there is a sixth.
  ASSERT_EQ(count_hp_blocks(static_cast<int32_t>(written.size())), 2);
  EXPECT_EQ(count_hp_blocks(0), 0);
  EXPECT_EQ(count_hp_blocks(5), 1);
  EXPECT_EQ(count_hp_blocks(6), 2);
  // The setting is read from the model's options, so the same data is written twice. The
  // compatible layout has two more heading lines, reduced masses and force constants; all other
  // bytes must be the same in both.
  for (bool compat : {false, true}) {
    m.opt.compat = compat;
    channel out;
    write_hp_block_head(out, m, written, 1);
    // One call writes one coordinate of one atom, so the caller sets the order: all three
    // coordinates of an atom before the next atom.
    for (int32_t a = 0; a < 2; ++a)
      for (int c = 0; c < 3; ++c)
        write_hp_block_row(out, m, written, 1, a, c);
    std::string want = "                           6         7\r\n"
                       "                           A         A\r\n"
                       "       Frequencies ---   600.0000 -700.5000\r\n";
    if (compat)
      want += "    Reduced masses ---     1.0079   15.9949\r\n"
              "   Force constants ---     0.0000    0.0000\r\n";
    want += "    IR Intensities ---    12.3457**********\r\n"
            " Coord Atom Element:\r\n"
            "   1     1     8          0.00000**********\r\n"
            "   2     1     8         -0.00000   0.92000\r\n"
            "   3     1     8       1000.00000  -0.33000\r\n"
            "   1     2   118         -0.12346   0.50000\r\n"
            "   2     2   118          0.00000  -0.50000\r\n"
            "   3     2   118          0.70000   0.10000\r\n";
    EXPECT_EQ(out.buf, want) << (compat ? "--compat" : "plain");
    // The intensity 100000 and the displacement -1000 are the two fields that overflow, and the
    // extra lines of the compatible layout add none.
    EXPECT_EQ(out.overflow_count, 2);
    // Both functions must end the lines they start. An open line would run into whatever is
    // written to the channel next.
    EXPECT_FALSE(out.open);
  }
}

// The lines are checked by length, which catches a lost blank or a changed field width without
// repeating the text. Only the last line is compared in full.
TEST(Trailer, LinesAndLengths) {
  channel out;
  write_thermo(out, options());
  std::vector<size_t> lengths;
  size_t beg = 0;
  while (beg < out.buf.size()) {
    size_t end = out.buf.find("\r\n", beg);
    // The test has to stop here when a line has no CR LF: npos + 2 wraps round to 1, and the loop
    // would start over from there without end.
    ASSERT_NE(end, std::string::npos);
    lengths.push_back(end - beg);
    beg = end + 2;
  }
  // Lengths leave out the CR LF. The first line is a single blank, as write_free gives without
  // items, while the 0 is a truly empty line just before the 31 characters of the last one.
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 55, 66, 58, 58, 58, 65, 65, 65, 65, 65, 0, 31}));
  const std::string last = " Normal termination of Gaussian\r\n";
  EXPECT_EQ(out.buf.substr(out.buf.size() - last.size()), last);
}

// ---- The thermochemistry blocks, byte for byte: each summary holds the
// values that a real Gaussian 09 or 16 job printed, and the writer must
// give back the lines of that job.

std::string crlf(const std::vector<std::string>& lines) {
  // The last line gets its CR LF as well, so the result can be compared with a whole buffer.
  std::string out;
  for (const std::string& l : lines)
    out += l + "\r\n";
  return out;
}

// The base for several tests below, which take a copy and change some fields, so a new value here
// can change what they expect. Temperature and pressure are not set, and the expected lines show
// 298.150 and 1.00000 for them.
thermochemistry_summary water() {
  thermochemistry_summary s;
  s.atomic_numbers = {8, 1, 1};
  s.mass_numbers = {16, 1, 1};
  s.masses = {15.99491461957, 1.00782503224, 1.00782503224};
  s.molecular_mass = 18.01056468405;
  s.point_group = "C2V";
  s.operation_count = 4;
  s.abelian_subgroup = "C2V";
  s.abelian_operation_count = 4;
  s.has_rotor = true;
  s.rotor = rotor_kind::asymmetric_top;
  s.moments[0] = 2.33296;
  s.moments[1] = 4.17606;
  s.moments[2] = 6.50902;
  // The first index is the axis and the second its x, y or z part. The printed table is turned
  // round, with axes as columns: the first axis {0, 1, 0} is read downwards under 1 as X 0, Y 1, Z
  // 0.
  const double axes[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      s.axes[k][i] = axes[k][i];
  s.symmetry_number = 2;
  const double theta[3] = {37.12617, 20.74054, 13.30673};
  const double ghz[3] = {773.58478, 432.16330, 277.26766};
  for (int k = 0; k < 3; ++k) {
    s.rotational_temperatures[k] = theta[k];
    s.rotational_constants[k] = ghz[k];
  }
  // The energy is stored in both units and the writer prints each as it stands. The two have to be
  // kept in step by hand: 54538.1 / 4184 = 13.03492.
  s.zero_point_energy = 54538.1;
  s.zero_point_energy_kcal = 13.03492;
  s.vibrational_temperatures = {2438.48, 5243.67, 5436.69};
  s.zero_point_correction = 0.020772;
  s.thermal_energy_correction = 0.023607;
  s.enthalpy_correction = 0.024551;
  s.gibbs_correction = 0.003093;
  s.has_electronic_energy = true;
  // The printed sums add a correction to this energy: -76.3681281356 + 0.020772 = -76.3473561356,
  // printed as -76.347356. It keeps more decimals than are printed, so that rounding comes after
  // the addition.
  s.electronic_energy = -76.3681281356;
  // Each row of the table holds thermal energy, heat capacity and entropy, in the order of the
  // printed columns.
  s.total = {14.814, 5.999, 45.162};
  s.electronic = {0, 0, 0};
  s.translational = {0.889, 2.981, 34.608};
  s.rotational = {0.889, 2.981, 10.549};
  s.vibrational = {13.036, 0.037, 0.005};
  return s;
}

// The first line is one blank and not empty. The byte comparison tells the two apart.
const std::vector<std::string> banner = {" ", " -------------------", " - Thermochemistry -",
                                         " -------------------"};

// The parameter is a copy, so the caller's lines stay as they were. The two lines added at the end
// show that write_thermochemistry also writes the closing lines of the output.
std::vector<std::string> with_banner(std::vector<std::string> lines) {
  lines.insert(lines.begin(), banner.begin(), banner.end());
  lines.push_back("");
  lines.push_back(" Normal termination of Gaussian");
  return lines;
}

// Kept apart because the same three lines stand before the table in every full comparison below.
// Here too the first is a single blank.
const std::vector<std::string> table_head = {
    " ", "                     E (Thermal)             CV                S",
    "                      KCal/Mol        Cal/Mol-Kelvin    Cal/Mol-Kelvin"};

// Joins groups of lines in the given order, so that a test can put the shared table heading
// between its own lines.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ThermochemistryWriter, WaterAsGaussianWroteIt) {
  channel out;
  write_thermochemistry(out, water());
  EXPECT_EQ(out.buf,
            crlf(with_banner(concat(
                {{" Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.",
                  " Atom     1 has atomic number  8 and mass  15.99491",
                  " Atom     2 has atomic number  1 and mass   1.00783",
                  " Atom     3 has atomic number  1 and mass   1.00783",
                  " Molecular mass:    18.01056 amu.",
                  " Principal axes and moments of inertia in atomic units:",
                  "                           1         2         3",
                  "     Eigenvalues --     2.33296   4.17606   6.50902",
                  "           X            0.00000   0.00000   1.00000",
                  "           Y            1.00000   0.00000   0.00000",
                  "           Z            0.00000   1.00000   0.00000",
                  " This molecule is an asymmetric top.",
                  " Rotational symmetry number  2.",
                  " Rotational temperatures (Kelvin)     37.12617    20.74054    13.30673",
                  " Rotational constants (GHZ):         773.58478   432.16330   277.26766",
                  " Zero-point vibrational energy      54538.1 (Joules/Mol)",
                  "                                   13.03492 (Kcal/Mol)",
                  " Vibrational temperatures:   2438.48  5243.67  5436.69",
                  "          (Kelvin)",
                  " ",
                  " Zero-point correction=                           0.020772 (Hartree/Particle)",
                  " Thermal correction to Energy=                    0.023607",
                  " Thermal correction to Enthalpy=                  0.024551",
                  " Thermal correction to Gibbs Free Energy=         0.003093",
                  " Sum of electronic and zero-point Energies=            -76.347356",
                  " Sum of electronic and thermal Energies=               -76.344521",
                  " Sum of electronic and thermal Enthalpies=             -76.343577",
                  " Sum of electronic and thermal Free Energies=          -76.365035"},
                 table_head,
                 {" Total                   14.814              5.999             45.162",
                  " Electronic               0.000              0.000              0.000",
                  " Translational            0.889              2.981             34.608",
                  " Rotational               0.889              2.981             10.549",
                  " Vibrational             13.036              0.037              0.005"}}))));
  // The buffer can match only if the last line was ended; this checks that the channel's own state
  // agrees with it.
  EXPECT_FALSE(out.open);
  EXPECT_EQ(out.overflow_count, 0);
}

TEST(ThermochemistryWriter, LinearWithAnImaginaryMode) {
  // Hydrogen cyanide, triplet, at a saddle point.
  thermochemistry_summary s = water();
  // What is not set again stays as in water, such as the electronic energy being present. The
  // point group stays too, but write_thermochemistry prints no line for it.
  s.atomic_numbers = {6, 7, 1};
  s.mass_numbers = {12, 14, 1};
  s.masses = {12, 14.00307400443, 1.00782503224};
  s.molecular_mass = 27.01089903667;
  // The linear kind still prints the words "prolate symmetric top". What it changes is the lines
  // after them: the headings are in the singular, one value is given instead of three, and the
  // constant has six decimals instead of five.
  s.rotor = rotor_kind::linear;
  s.moments[0] = 0;
  s.moments[1] = 51.81146;
  s.moments[2] = 51.81146;
  const double axes[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      s.axes[k][i] = axes[k][i];
  s.symmetry_number = 1;
  s.rotational_temperatures[0] = 0;
  // The two equal entries stand for one printed number. The entry at 0, for the axis of the
  // molecule, is zero and must not appear.
  s.rotational_temperatures[1] = s.rotational_temperatures[2] = 1.67171;
  s.rotational_constants[0] = 0;
  s.rotational_constants[1] = s.rotational_constants[2] = 34.832857;
  // This number brings in the line about ignored frequencies. The temperatures below list the real
  // modes alone: three atoms in a line have 3 * 3 - 5 = 4 modes, and one of them is imaginary.
  s.imaginary_count = 1;
  s.zero_point_energy = 32995.7;
  s.zero_point_energy_kcal = 7.88616;
  s.vibrational_temperatures = {946.85, 2152.26, 4837.82};
  s.zero_point_correction = 0.012567;
  // Gaussian sums the unrounded corrections: values within the rounding of
  // those printed that give its sums.
  s.thermal_energy_correction = 0.0150636;
  // The extra digit decides the last place of the sum. With 0.0160076 it is -93.1377798991 and
  // prints as -93.137780; with the printed 0.016008 it would be -93.1377794991 and print as
  // -93.137779.
  s.enthalpy_correction = 0.0160076;
  s.gibbs_correction = -0.0080623;
  s.electronic_energy = -93.1537874991;
  // The total is printed as given and not added up from the rows. The four entropies sum to 50.659
  // and the total says 50.660, since each was rounded by itself, so a writer that summed them
  // would fail here.
  s.total = {9.453, 5.956, 50.660};
  s.electronic = {0, 0, 2.183};
  s.translational = {0.889, 2.981, 35.816};
  s.rotational = {0.592, 1.987, 12.288};
  s.vibrational = {7.971, 0.988, 0.372};
  channel out;
  write_thermochemistry(out, s);
  EXPECT_EQ(out.buf,
            crlf(with_banner(concat(
                {{" Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.",
                  " Atom     1 has atomic number  6 and mass  12.00000",
                  " Atom     2 has atomic number  7 and mass  14.00307",
                  " Atom     3 has atomic number  1 and mass   1.00783",
                  " Molecular mass:    27.01090 amu.",
                  " Principal axes and moments of inertia in atomic units:",
                  "                           1         2         3",
                  "     Eigenvalues --     0.00000  51.81146  51.81146",
                  "           X            0.00000   0.00000   1.00000",
                  "           Y            0.00000   1.00000   0.00000",
                  "           Z            1.00000   0.00000   0.00000",
                  " This molecule is a prolate symmetric top.",
                  " Rotational symmetry number  1.",
                  " Rotational temperature (Kelvin)      1.67171",
                  " Rotational constant (GHZ):          34.832857",
                  "    1 imaginary frequencies ignored.",
                  " Zero-point vibrational energy      32995.7 (Joules/Mol)",
                  "                                    7.88616 (Kcal/Mol)",
                  " Vibrational temperatures:    946.85  2152.26  4837.82",
                  "          (Kelvin)",
                  " ",
                  " Zero-point correction=                           0.012567 (Hartree/Particle)",
                  " Thermal correction to Energy=                    0.015064",
                  " Thermal correction to Enthalpy=                  0.016008",
                  " Thermal correction to Gibbs Free Energy=        -0.008062",
                  " Sum of electronic and zero-point Energies=            -93.141220",
                  " Sum of electronic and thermal Energies=               -93.138724",
                  " Sum of electronic and thermal Enthalpies=             -93.137780",
                  " Sum of electronic and thermal Free Energies=          -93.161850"},
                 table_head,
                 {" Total                    9.453              5.956             50.660",
                  " Electronic               0.000              0.000              2.183",
                  " Translational            0.889              2.981             35.816",
                  " Rotational               0.592              1.987             12.288",
                  " Vibrational              7.971              0.988              0.372"}}))));
}

// With has_rotor false, the lines from the principal axes to the rotational constants are gone.
// The vibrational lines stay even with no modes: zero energies, and the temperature heading with
// one blank after its colon and no values.
TEST(ThermochemistryWriter, OneAtomHasNoRotorLines) {
  thermochemistry_summary s;
  s.atomic_numbers = {13};
  s.mass_numbers = {27};
  s.masses = {26.98153853};
  s.molecular_mass = 26.98153853;
  s.has_rotor = false;
  s.thermal_energy_correction = 0.001416;
  // Added unrounded, the enthalpy is -242.326347459 and prints as -242.326347. The rounded
  // 0.002360 would give -242.326347909, which prints as -242.326348.
  s.enthalpy_correction = 0.00236045; // printed 0.002360, summed unrounded
  s.gibbs_correction = -0.015310;
  s.has_electronic_energy = true;
  s.electronic_energy = -242.328707909;
  // The rotational and vibrational rows are not set here, and the expected table shows them as
  // zeros, so the summary has to start them at zero.
  s.total = {0.889, 2.981, 37.191};
  s.electronic = {0, 0, 1.377};
  s.translational = {0.889, 2.981, 35.813};
  channel out;
  write_thermochemistry(out, s);
  EXPECT_EQ(out.buf,
            crlf(with_banner(concat(
                {{" Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.",
                  " Atom     1 has atomic number 13 and mass  26.98154",
                  " Molecular mass:    26.98154 amu.",
                  " Zero-point vibrational energy          0.0 (Joules/Mol)",
                  "                                    0.00000 (Kcal/Mol)",
                  " Vibrational temperatures: ", "          (Kelvin)", " ",
                  " Zero-point correction=                           0.000000 (Hartree/Particle)",
                  " Thermal correction to Energy=                    0.001416",
                  " Thermal correction to Enthalpy=                  0.002360",
                  " Thermal correction to Gibbs Free Energy=        -0.015310",
                  " Sum of electronic and zero-point Energies=           -242.328708",
                  " Sum of electronic and thermal Energies=              -242.327292",
                  " Sum of electronic and thermal Enthalpies=            -242.326347",
                  " Sum of electronic and thermal Free Energies=         -242.344018"},
                 table_head,
                 {" Total                    0.889              2.981             37.191",
                  " Electronic               0.000              0.000              1.377",
                  " Translational            0.889              2.981             35.813",
                  " Rotational               0.000              0.000              0.000",
                  " Vibrational              0.000              0.000              0.000"}}))));
}

TEST(ThermochemistryWriter, VibrationalTemperaturesFiveALine) {
  // Methane's nine and divinylbenzene's first twelve, as Gaussian wrapped them.
  struct row {
    // Five values go on a line. The second line carries "(Kelvin)" and the sixth to tenth values,
    // and later lines are indented to the same columns. With exactly five values "(Kelvin)" stands
    // alone, which the last row checks.
    std::vector<double> theta;
    std::vector<std::string> lines;
  } rows[] = {
      {{1976.22, 1976.22, 1976.22, 2292.42, 2292.42, 4390.18, 4547.92, 4547.92, 4547.92},
       {" Vibrational temperatures:   1976.22  1976.22  1976.22  2292.42  2292.42",
        "          (Kelvin)           4390.18  4547.92  4547.92  4547.92"}},
      {{76.54, 121.92, 214.95, 258.03, 378.94, 429.35, 586.41, 610.25, 672.99, 700.26, 832.37,
        944.31},
       {" Vibrational temperatures:     76.54   121.92   214.95   258.03   378.94",
        "          (Kelvin)            429.35   586.41   610.25   672.99   700.26",
        "                              832.37   944.31"}},
      {{100, 200, 300, 400, 500},
       {" Vibrational temperatures:    100.00   200.00   300.00   400.00   500.00",
        "          (Kelvin)"}},
  };
  for (const row& r : rows) {
    thermochemistry_summary s = water();
    s.vibrational_temperatures = r.theta;
    channel out;
    write_thermochemistry(out, s);
    std::string want = crlf(r.lines);
    // The blank line and the start of the next section are part of the search, so values left over
    // after the last expected line would make it fail.
    EXPECT_NE(out.buf.find(want + " \r\n Zero-point correction="), std::string::npos) << want;
  }
}

TEST(ThermochemistryWriter, IsotopesTenAtomsABlock) {
  thermochemistry_summary s;
  // Twelve atoms give one full block of ten and a second of two. Carbon and hydrogen take turns,
  // so a value that slipped by one column would show.
  for (int i = 0; i < 12; ++i) {
    bool carbon = i % 2 == 0;
    s.atomic_numbers.push_back(carbon ? 6 : 1);
    s.mass_numbers.push_back(carbon ? 12 : 1);
    s.masses.push_back(carbon ? 12.0 : 1.00782503224);
  }
  channel out;
  write_isotopes(out, s);
  // Both texts are twelve columns wide, as each atom's column is in these rows. The masses have
  // seven decimals: 1.00782503224 becomes 1.0078250.
  std::string c = "  12.0000000", h = "   1.0078250";
  // An empty line comes before each block, and the atom numbers go on in the second one, at 11 and
  // 12. The line with "Leave Link" comes once, after the last block.
  EXPECT_EQ(out.buf,
            crlf({"                    Isotopes and Nuclear Properties:",
                  " (Nuclear quadrupole moments (NQMom) in fm**2, nuclear magnetic moments (NMagM)",
                  "  in nuclear magnetons)", "",
                  "  Atom         1           2           3           4           5           6"
                  "           7           8           9          10",
                  " IAtWgt=          12           1          12           1          12           1"
                  "          12           1          12           1",
                  " AtmWgt=" + c + h + c + h + c + h + c + h + c + h,
                  " AtZNuc=   6.0000000   1.0000000   6.0000000   1.0000000   6.0000000   1.0000000"
                  "   6.0000000   1.0000000   6.0000000   1.0000000",
                  "", "  Atom        11          12", " IAtWgt=          12           1",
                  " AtmWgt=" + c + h, " AtZNuc=   6.0000000   1.0000000", " Leave Link  101"}));
  // Gaussian's own lines for water, the rows this block has.
  thermochemistry_summary w = water();
  channel three;
  write_isotopes(three, w);
  // A CR LF on both sides makes each search match a whole line, so extra columns before or after
  // the three atoms would not pass.
  for (const char* line : {"\r\n  Atom         1           2           3\r\n",
                           "\r\n IAtWgt=          16           1           1\r\n",
                           "\r\n AtmWgt=  15.9949146   1.0078250   1.0078250\r\n",
                           "\r\n AtZNuc=   8.0000000   1.0000000   1.0000000\r\n"})
    EXPECT_NE(three.buf.find(line), std::string::npos) << line;
}

// The second call adds to the same channel, so the comparison covers both groups in order. Names
// of the same length keep the later columns in place, and the operation counts are printed as the
// summary gives them.
TEST(ThermochemistryWriter, PointGroupAndVersion) {
  thermochemistry_summary s = water();
  channel out;
  write_point_group(out, s);
  s.point_group = "D*H";
  s.operation_count = 8;
  s.abelian_subgroup = "D2H";
  s.abelian_operation_count = 8;
  write_point_group(out, s);
  EXPECT_EQ(out.buf, crlf({" Full point group                 C2V     NOp   4",
                           " Largest Abelian subgroup         C2V     NOp   4",
                           " Full point group                 D*H     NOp   8",
                           " Largest Abelian subgroup         D2H     NOp   8"}));
  channel version;
  write_program_version(version);
  EXPECT_EQ(version.buf, " Gaussian 16, Revision A.03,\r\n");
}

// The compatible line has twelve digits in all, counting a 0 before the point, so the decimals
// depend on the size of the energy: ten for -76.3681281356, nine for -242.328707909, eleven for
// -0.5. The number is always fourteen characters here and the text after it does not move.
TEST(ThermochemistryWriter, ScfEnergyToTwelveDigits) {
  struct row {
    double energy;
    const char* compat;
  } rows[] = {
      {-76.3681281356, " SCF Done:  E(RHF) =  -76.3681281356     A.U. after    1 cycles"},
      {-242.328707909, " SCF Done:  E(RHF) =  -242.328707909     A.U. after    1 cycles"},
      {-382.308266602, " SCF Done:  E(RHF) =  -382.308266602     A.U. after    1 cycles"},
      {-1.17447477, " SCF Done:  E(RHF) =  -1.17447477000     A.U. after    1 cycles"},
      {-0.5, " SCF Done:  E(RHF) =  -0.50000000000     A.U. after    1 cycles"},
      {-2345.67890123456, " SCF Done:  E(RHF) =  -2345.67890123     A.U. after    1 cycles"},
  };
  for (const row& r : rows) {
    channel out;
    // The flag selects the compatible line. With false, as at the end of the test, the energy goes
    // into a fixed field of twenty columns with nine decimals, and -76.3681281356 becomes
    // -76.368128136.
    write_scf_energy(out, true, r.energy);
    EXPECT_EQ(out.buf, std::string(r.compat) + "\r\n");
  }
  channel plain;
  write_scf_energy(plain, false, -76.3681281356);
  EXPECT_EQ(plain.buf, " SCF Done:       -76.368128136\r\n");
}

} // namespace
