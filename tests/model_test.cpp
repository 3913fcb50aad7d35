// Geometry and vibrational input on small files held in memory, the mode
// selection, the output name and the trailer.
#include "driver/options.h"
#include "driver/paths.h"
#include "driver/run.h"
#include "common/fail.h"
#include "gaussian_log/freqblock.h"
#include "gaussian_log/thermo.h"
#include "molden/elements.h"
#include "molden/geometry.h"
#include "molden/vibrations.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

// Runs conversion steps on small Molden texts held in memory and compares the model fields, output
// bytes and failure reports with literal expectations. The geometry tests go through
// read_geometry, which returns the filled model beside the raw orientation block; rows then picks
// the atom lines out of that block. The vibration tests set the atom count by hand and read one
// open file step by step, count_modes before read_modes, with the results gathered in the model.
// Failures are compared as text through failure_of, so a changed word or line number in a report
// breaks a test. The remaining tests build their models, paths or arguments by hand.
struct geo {
  model m;
  std::string out; // the orientation block
};

// Converts text as if it were a file and keeps both results, the model and the bytes collected in
// the sink's channel. A failure inside convert_geometry passes through to the caller, which is why
// the failure tests can wrap this call in failure_of.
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
  // Works as a small state machine: rulers are counted and dropped, and a line is kept while
  // exactly two have gone by. Cell vectors are written between the same rulers, so they come back
  // as rows too.
  std::vector<std::string> v;
  size_t beg = 0;
  int dashes = 0;
  while (beg < block.size()) {
    // The block must end its lines in CR LF: end + 2 is taken as the start of the next line, and
    // the loop stops when that start reaches the size of the block.
    size_t end = block.find("\r\n", beg);
    std::string line = block.substr(beg, end - beg);
    beg = end + 2;
    // rfind with position 0 can match at the start of the line alone, so this is a prefix test and
    // a dash further along in a row, such as a minus sign, is not taken for a ruler.
    if (line.rfind(" ---", 0) == 0) {
      ++dashes;
      continue;
    }
    // The headings stand between the first ruler and the second, the rows between the second and
    // the third; from the third on nothing more is kept.
    if (dashes == 2)
      v.push_back(line);
  }
  return v;
}

// An atom section ends at the first line with a '[' in its first 200 columns. In the last case the
// '[' stands in the second atom's own line, so that line is lost as an atom and the count is 1.
TEST(Geometry, AtomCounts) {
  // "O 2 8 0 0 1" has 11 characters, so after 200 blanks the '[' lands in column 212, out of reach
  // of the test for a section end, and the line still counts as an atom.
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
  // The count, the vector of atomic numbers and the printed rows must agree, because the atoms are
  // counted and stored for later steps as well as written out.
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
  // Stops the test here if the count is off, since the lines below index the vector.
  ASSERT_EQ(g.m.atom_count, 2);
  EXPECT_EQ(g.m.atomic_numbers[0], 8);
  // The number comes from the third item of the line and is stored as it stands: -3 is kept, and
  // neither the label X nor the sign changes it.
  EXPECT_EQ(g.m.atomic_numbers[1], -3);
  std::vector<std::string> r = rows(g.out);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "      1          8           0        0.000000    0.000000    0.529177");
  // The factor is applied at full precision and rounded once, on output: 3 times 0.5291772 is
  // 1.5875316, printed as 1.587532, whereas three times the printed 0.529177 would end in 531.
  EXPECT_EQ(r[1], "      2         -3           0        0.529177    1.058354    1.587532");
}

// The unit is read from the first word after the label: one opening parenthesis may precede it,
// case is ignored, and it must begin with "angs". "Ang" is too short, "Bohr Angs" has the word in
// second place and "((Angs)" has one parenthesis too many, so these three fall back to bohr. In
// the last case [ATOMS] does not match the label, so its unit word has no effect.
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
    ASSERT_EQ(r.size(), 1u) << c.label;
    // The z value is the last field of the row and 12 characters wide, so the tail of the row is
    // compared with its leading blanks.
    EXPECT_EQ(r[0].substr(r[0].size() - 12), c.z) << c.label;
  }
}

// A cell vector is one record of three values. The record may run over several lines, as 4, 5 and
// 6 do, and what is left on its last line, such as the 99, is passed over.
TEST(Geometry, Cell) {
  const char* atoms = "[Atoms]\nC 1 6 0 0 0\n";
  const char* cell = "[Cell]\n1 2 3 99\n4\n5\n6\n7 8 9\n";
  // The cell is found whether it stands before or after the atoms, and both orders must give the
  // same model and the same rows.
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
    // One atom and three cell vectors make four rows.
    ASSERT_EQ(r.size(), 4u);
    // Cell rows carry on the numbering of the atoms and have -2 in place of an atomic number. The
    // values 7, 8 and 9 appear unscaled, although the [Atoms] label names no unit and atom
    // coordinates would be scaled from bohr.
    EXPECT_EQ(r[3], "      4         -2           0        7.000000    8.000000    9.000000");
  }
  EXPECT_FALSE(read_geometry(std::string(atoms) + "[FREQ]\n").m.has_cell);
  EXPECT_EQ(failure_of([&] { read_geometry(std::string(atoms) + "[Cell]\n1 2 3\n4 5 6\n7 8\n"); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden:6: reading cell vector 3 of [Cell]: expected 3 values");
}

// Here a record is a symbol and three coordinates, with no atomic number, so the number is looked
// up from the symbol. The digit of "C1" is ignored, "bq" gives 0, and the blank line between
// records is not an atom.
TEST(Geometry, FrCoord) {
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

// The leading letters are looked up without regard to case, and whatever follows them is ignored.
// X and Bq give 0, which is distinct from -1 for an unknown symbol. The letters are matched as a
// whole: "Hx" does not fall back to H, and "CA" is calcium, not carbon. A name that starts with a
// digit has no leading letters and gives -1.
TEST(Elements, Symbols) {
  const struct {
    const char* symbol;
    int32_t z;
  } cases[] = {{"H", 1},    {"he", 2},  {"C1", 6},  {"O_2", 8}, {"CL", 17}, {"cl3", 17},
               {"Og", 118}, {"X", 0},   {"bq", 0},  {"Bq7", 0}, {"Xx", -1}, {"", -1},
               {"1C", -1},  {"Hx", -1}, {"Ca", 20}, {"CA", 20}};
  for (const auto& c : cases)
    EXPECT_EQ(element_number(c.symbol), c.z) << c.symbol;
}

// Sets the atom count itself, as no geometry is read and the number of displacements per mode
// follows from it. A failure leaves before the check of the output, so that check covers
// successful conversions; console may be null when its text is not wanted.
model read_vib(const std::string& text, int32_t atom_count, std::string* console = nullptr) {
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
  // The first number of a [FREQ] or [INT] line counts and the rest is ignored, as are blank lines
  // in [FREQ]. A mode has a heading line and then 3 values per atom, which may be spread over
  // lines (1 2, then 3); the extra 7 after the second mode is dropped.
  model m = read_vib("[FREQ]\n100 7\n\n-200\n\n[FR-NORM-COORD]\nvib 1\n1 2\n3\nvib 2\n4 5 6 7\n"
                     "[INT]\n1 2\n2\n",
                     1, &con);
  EXPECT_EQ(con, " Number of frequencies:         2\r\n");
  EXPECT_EQ(m.frequencies, (std::vector<double>{100, -200}));
  EXPECT_EQ(m.displacements, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // With the default unit, atomic units, the values are turned into km/mol by the factor
  // 974.85541, so 1 and 2 become one and two times that factor.
  EXPECT_EQ(m.intensities, (std::vector<double>{974.85541, 2 * 974.85541}));

  m = read_vib("[FREQ]\n100\n[FR-NORM-COORD]\nvib 1\n1 2 3\n", 1, &con);
  EXPECT_EQ(con, " Number of frequencies:         1\r\n"
                 " Note: [INT] field cannot be found, all intensities are set to zero\r\n");
  // Without [INT] the vector still has one entry for each mode, so code that indexes it by mode
  // needs no special case.
  EXPECT_EQ(m.intensities, (std::vector<double>{0}));
}

// The largest [INT] value as read, whatever the unit, and whether it is too
// large for atomic units.
TEST(Vibrations, IntensityUnitCheck) {
  const intensity_unit au = intensity_unit::au, km_per_mol = intensity_unit::km_per_mol;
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
      {"-50\n3\n", au, 3, false},                 // only a large positive value says km/mol
      {"-50\n-3\n", au, 0, false},
      {nullptr, au, 0, false}, // no [INT]
  };
  // The text is the same for all rows but for [INT]. The largest value is kept as read, before any
  // factor, and starts from 0, which is why -50 and -3 give 0. Doubt begins strictly above 10, so
  // 10 passes and 10.001 does not.
  for (const auto& c : cases) {
    std::string text = "[FREQ]\n100\n200\n[FR-NORM-COORD]\nvib 1\n1 2 3\nvib 2\n4 5 6\n";
    if (c.ints)
      text += std::string("[INT]\n") + c.ints;
    model m;
    m.atom_count = 1;
    m.opt.int_unit = c.unit;
    molden_file f = mem_file(text);
    // The null row needs this guard, as a std::string must not be built from a null pointer.
    std::string what = c.ints ? c.ints : "(none)";
    EXPECT_EQ(failure_of([&] {
                // Counting comes first: read_modes relies on the number of modes that count_modes
                // leaves in the model.
                count_modes(f, m);
                read_modes(f, m);
              }),
              "(no failure)")
        << what;
    EXPECT_EQ(m.largest_int_value, c.largest_int_value) << what;
    EXPECT_EQ(int_unit_doubtful(m), c.doubtful) << what;
  }
}

TEST(Vibrations, Failures) {
  // Reports about a file that ends too early have two lines: a fixed end-of-file line, then the
  // place and what was expected there.
  EXPECT_EQ(failure_of([] { read_vib("[FREQ]\n[INT]\n", 1); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden: no [FR-NORM-COORD] section: the file holds no vibrational analysis; "
            "write the Molden file from a frequency calculation");
  // The modes are present here, but the number of frequencies is settled by the label that follows
  // them. With [FREQ] last in the file there is no such label, and the count is refused.
  EXPECT_EQ(failure_of([] { read_vib("[FR-NORM-COORD]\n[FREQ]\n1\n", 1); }),
            "end-of-file during read, unit 10, file t.molden\n"
            "t.molden:3: the file ends inside [FREQ], where another section label must follow "
            "its last line");
  EXPECT_EQ(
      failure_of([] { read_vib("[FREQ]\n1\n2\n[FR-NORM-COORD]\nvib 1\n1 2 3\nvib 2\n1 2\n", 1); }),
      "end-of-file during read, unit 10, file t.molden\n"
      "t.molden:8: reading mode 2 of [FR-NORM-COORD]: expected 3 values");
  EXPECT_EQ(failure_of([] { read_vib("[FREQ]\n1\n[FR-NORM-COORD]\nvib 1\n1 x 3\n", 1); }),
            "t.molden:5: reading displacement 2 of mode 1 of [FR-NORM-COORD]: cannot read 'x' as "
            "a real number");
  // Counts that claim far more values than the file holds end in a report,
  // not in an allocation of their product.
  std::string claims = "[FREQ]\n";
  // 2000 modes of 100000000 atoms with 3 coordinates claim 600000000000 values, while the file has
  // three. The read has to run into the end of the file before memory for the claim is asked for.
  for (int i = 0; i < 2000; ++i)
    claims += "1\n";
  claims += "[FR-NORM-COORD]\nvib 1\n1 2 3\n";
  // Looks for the end-of-file phrase alone, so the exact place named in the report is left open.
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
    // Empty both when the file has no masses and when reading them fails; failure tells the two
    // apart.
    std::vector<double> want;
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
      // The masses come after the modes are counted, because their number is checked against the
      // [FREQ] lines. The return value says whether a section was found; when the read fails, the
      // comparison inside the lambda is not reached.
      count_modes(f, m);
      read_modes(f, m);
      EXPECT_EQ(read_reduced_masses(f, m), !c.want.empty()) << c.what;
    });
    EXPECT_EQ(got, c.failure ? c.failure : "(no failure)") << c.what;
    // After a failure the vector must still be empty, even where the first masses were read well,
    // so a partial list cannot be mistaken for a full one.
    EXPECT_EQ(m.reduced_masses, c.want) << c.what;
  }
}

// The counts of the model stay below INT32_MAX with room for what is
// numbered after them (three cell rows after the atoms), and the product of
// atoms and modes is checked before an array of it is made. Files that
// large are not made here: the count logic is called directly.
TEST(Counts, LimitsOfTheModel) {
  molden_file f = mem_file("");
  // Held in 64 bits, so max + 1 below is an ordinary value and not an overflow.
  const int64_t max = INT32_MAX;
  const struct {
    int64_t n;
    int32_t room;
    bool ok;
  } counts[] = {
      {0, 3, true},       {max - 4, 3, true}, {max - 3, 3, false}, {max, 3, false},
      {max - 1, 0, true}, {max, 0, false},    {max + 1, 0, false}, {int64_t(1) << 40, 0, false},
  };
  // A count passes when count plus room is below INT32_MAX. With room 3, max - 4 gives max - 1 and
  // passes, while max - 3 gives max itself and is refused.
  for (const auto& c : counts) {
    std::string msg = failure_of([&] { fit_count(f, c.n, c.room, "atom lines in [Atoms]"); });
    if (c.ok)
      EXPECT_EQ(msg, "(no failure)") << c.n;
    else
      EXPECT_EQ(msg, "t.molden: too many atom lines in [Atoms]") << c.n;
  }
  // The product is 3 coordinates times atoms times modes, here 3 * 1000 * 3000. A zero on either
  // side gives 0, even when the other count is at its limit.
  EXPECT_EQ(mode_values(f, 1000, 3000), 9000000);
  EXPECT_EQ(mode_values(f, 0, INT32_MAX - 1), 0);
  EXPECT_EQ(mode_values(f, INT32_MAX - 4, 0), 0);
  // Both counts are acceptable alone, but three times their product is about 1.4e19, beyond the
  // 9.2e18 an int64_t can hold, so it must be refused before it is used.
  EXPECT_EQ(
      failure_of([&] { mode_values(f, INT32_MAX - 4, INT32_MAX - 1); }),
      "t.molden: too many values for the normal modes: 2147483643 atoms and 2147483646 modes");
  EXPECT_EQ(mode_values(f, 1 << 20, 1 << 20), int64_t(3) << 40); // held back by the file's size
}

// Returns zero-based positions in the file's list, in rising order, so the values can index the
// frequencies, intensities and displacements directly. The test is a plain comparison with zero:
// -0.0 equals it and is dropped, NaN does not and is kept.
TEST(ModeSelection, NonzeroFrequenciesInListOrder) {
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

// The five-decimal blocks: the second of two (modes 6 and 7) whole, in both
// layouts, with fields at their limits (asterisks keep the width).
TEST(HpBlocks, LinesOfTheLastBlock) {
  model m;
  m.atom_count = 2;
  m.atomic_numbers = {8, 118};
  m.mode_count = 8;
  // The zero in third place is skipped, so positions 0, 1, 3, 4 and 5 fill the first block, and
  // positions 6 and 7 are left for the second.
  m.frequencies = {100, 200, 0, 300, 400, 500, 600, -700.5};
  // 100000 with four decimals needs 11 characters and the field has 10, so it turns into
  // asterisks.
  m.intensities = {0, 0, 0, 0, 0, 0, 12.34566, 100000};
  m.reduced_masses = {9, 9, 9, 9, 9, 9, 1.00786, 15.9949};
  m.displacements.assign(8 * 6, 0.0);
  // 1000.00000 just fills its 10 characters, while -1000.00000 in the next array needs 11 and
  // overflows. The tiny -0.000004 keeps its sign when rounded to -0.00000, but an exact -0.0
  // prints as 0.00000.
  const double six[6] = {0.000004, -0.000004, 1000, -0.123456, -0.0, 0.7};
  const double seven[6] = {-1000, 0.92, -0.33, 0.5, -0.5, 0.1};
  for (int k = 0; k < 6; ++k) {
    m.displacements[6 * 6 + k] = six[k]; // position 6: written mode 6
    m.displacements[7 * 6 + k] = seven[k];
  }
  std::vector<int32_t> written = select_modes(m.frequencies);
  // Seven modes at five to a block round up to two blocks.
  ASSERT_EQ(count_hp_blocks(static_cast<int32_t>(written.size())), 2);
  EXPECT_EQ(count_hp_blocks(0), 0);
  EXPECT_EQ(count_hp_blocks(5), 1);
  EXPECT_EQ(count_hp_blocks(6), 2);
  for (bool compat : {false, true}) {
    m.opt.compat = compat;
    // A new channel for each layout, so the overflow count checked below starts from zero both
    // times.
    channel out;
    write_hp_block_head(out, m, written, 1);
    // The head comes first and then one row for each atom and coordinate, x, y and z of an atom
    // together. The caller drives this loop; the row writer gets block 1, the second one counted
    // from 0.
    for (int32_t a = 0; a < 2; ++a)
      for (int c = 0; c < 3; ++c)
        write_hp_block_row(out, m, written, 1, a, c);
    // The headings 6 and 7 number the written modes. In the file's own list, which includes the
    // zero frequency, they are the seventh and eighth.
    std::string want = "                           6         7\r\n"
                       "                           A         A\r\n"
                       "       Frequencies ---   600.0000 -700.5000\r\n";
    // The compat layout adds these two lines between the frequencies and the intensities; the
    // force constants are written as zeros.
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
    // One intensity and one displacement are too wide, in both layouts.
    EXPECT_EQ(out.overflow_count, 2);
    EXPECT_FALSE(out.open);
  }
}

TEST(Trailer, LinesAndLengths) {
  // Checks the shape of the trailer, not its wording: the length of each line without CR LF, in
  // order. The twelfth line is empty, and the thirteenth is the termination line of 31 characters.
  channel out;
  write_thermo(out, options());
  std::vector<size_t> lengths;
  size_t beg = 0;
  while (beg < out.buf.size()) {
    size_t end = out.buf.find("\r\n", beg);
    // Must stop the test: with npos the next start would wrap round to the front of the buffer.
    ASSERT_NE(end, std::string::npos);
    lengths.push_back(end - beg);
    beg = end + 2;
  }
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 55, 66, 58, 58, 58, 65, 65, 65, 65, 65, 0, 31}));
  const std::string last = " Normal termination of Gaussian\r\n";
  // Compared at the very end of the buffer, so nothing may follow the termination line.
  EXPECT_EQ(out.buf.substr(out.buf.size() - last.size()), last);
}

// The text from the last dot of the last path component is replaced, with both slashes taken as
// separators. A dot in a directory, as in run.old, is not an extension; of "a.b.mol" just ".mol"
// goes; and ".molden" is all extension, which leaves an empty stem.
TEST(Paths, OutputName) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"C:\\D4DJ.mol", "C:\\D4DJ_fake.out"},
      {"C:\\data\\a.b.mol", "C:\\data\\a.b_fake.out"},
      {"C:\\run.old\\water", "C:\\run.old\\water_fake.out"},
      {"C:\\data\\water", "C:\\data\\water_fake.out"},
      {"dir/water.molden", "dir/water_fake.out"},
      {"run.d/water", "run.d/water_fake.out"},
      {"water", "water_fake.out"},
      {".molden", "_fake.out"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output_name(c.path), c.want) << c.path;
  // A long path is used whole, never cut into another name.
  std::string dir(290, 'd');
  EXPECT_EQ(output_name(dir + "/abc.molden"), dir + "/abc_fake.out");
  // "/abc" adds 4 characters to the directory and "_fake.out" adds 9, which makes the 13.
  EXPECT_EQ(output_name(dir + "/abc.molden").size(), 290u + 13);
}

// Quote marks turn into blanks, and then blanks are cut from both ends. That is why a quote inside
// a name leaves a blank there, a pair of quotes alone gives an empty path, and a blank within a
// name stays.
TEST(Paths, TypedPath) {
  EXPECT_EQ(clean_typed_path("   \"C:\\D4DJ.mol\"  "), "C:\\D4DJ.mol");
  EXPECT_EQ(clean_typed_path("a\"b"), "a b");
  EXPECT_EQ(clean_typed_path("\"\""), "");
  EXPECT_EQ(clean_typed_path("dir/x y.molden "), "dir/x y.molden");
  EXPECT_EQ(clean_typed_path(std::string(300, 'p')), std::string(300, 'p'));
  // Cuts trailing blanks but stops at the tab, so the blank before the tab stays too.
  EXPECT_EQ(trim_blanks("a \t  "), "a \t");
}

// Names in reports: whole and as typed; only control characters and bytes
// that are not UTF-8 escaped. Values read from a file are cut.
TEST(Reports, QuotedNamesAndValues) {
  const std::string these =
      "C:\\Users\\student\\OneDrive - Universit\xc3\xa9\\Documents\\Th\xc3\xa8se"
      "\\calculs\\benz\xc3\xa8ne_freq.molden";
  // Escapes are two hex digits after \x, one for each byte, so the two-byte control c2 85 gives
  // two of them. Backslashes are not doubled. The text with a zero byte is built with its length,
  // since the plain constructor would stop at that byte.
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
  // The leading :: is needed: with a std::string argument, an unqualified call could also find
  // std::quoted.
  for (const auto& c : cases)
    EXPECT_EQ(::quoted(c.text), c.want) << c.want;
  // Values are cut after 60 characters and then marked with dots; a value of exactly 60 stays
  // whole.
  EXPECT_EQ(quoted_value(std::string(70, '7')), "'" + std::string(60, '7') + "...'");
  EXPECT_EQ(quoted_value(std::string(60, '7')), "'" + std::string(60, '7') + "'");
  std::string e60;
  for (int i = 0; i < 61; ++i)
    e60 += "\xc3\xa9"; // characters are counted, not bytes
  EXPECT_EQ(quoted_value(e60), "'" + e60.substr(0, 120) + "...'");
}

// The command line read into cl, or the report that refuses it ("" when
// it is accepted).
std::string refusal_of(const std::vector<std::string>& args, cmdline& cl) {
  try {
    // cl is assigned after a successful parse, so a refused command line leaves the caller's
    // object as it was.
    cl = parse_cmdline(args);
    return "";
  } catch (const run_error& e) {
    EXPECT_EQ(e.what, refused::command_line);
    // An empty message would look like acceptance to the callers, which test the returned text.
    EXPECT_FALSE(e.msg.empty());
    return e.msg;
  }
}

TEST(Options, CommandLines) {
  const struct {
    // The first entry stands for the program name and is dropped before parsing.
    std::vector<const char*> args;
    bool ok;
    bool compat, km_per_mol;
    bool help, version;
    std::vector<std::string> paths;
    const char* output;
  } cases[] = {
      {{"q"}, true, false, false, false, false, {}, ""},
      {{"q", "a.molden", "b.molden", "c"},
       true,
       false,
       false,
       false,
       false,
       {"a.molden", "b.molden", "c"},
       ""},
      {{"q", "a.molden", "--compat", "b "}, true, true, false, false, false, {"a.molden", "b"}, ""},
      {{"q", "  ", "a"}, true, false, false, false, false, {"a"}, ""},
      {{"q", "--compat", "a"}, true, true, false, false, false, {"a"}, ""},
      {{"q", "a", "--compat"}, true, true, false, false, false, {"a"}, ""},
      {{"q", "--int-unit=km/mol", "--int-unit", "au", "a"},
       true,
       false,
       false,
       false,
       false,
       {"a"},
       ""},
      {{"q", "--int-unit", "km/mol"}, true, false, true, false, false, {}, ""},
      {{"q", "--int-unit=KM/MOL"}, true, false, true, false, false, {}, ""},
      {{"q", "--int-unit=Km/Mol", "--int-unit", "AU"}, true, false, false, false, false, {}, ""},
      {{"q", "--", "--compat"}, true, false, false, false, false, {"--compat"}, ""},
      {{"q", "--", "a", "-h"}, true, false, false, false, false, {"a", "-h"}, ""},
      {{"q", "--version", "--help"}, true, false, false, true, true, {}, ""},
      {{"q", "-V", "-h"}, true, false, false, true, true, {}, ""},
      {{"q", "-", "x"}, true, false, false, false, false, {"-", "x"}, ""},
      {{"q", "-o", "out/w.log", "a"}, true, false, false, false, false, {"a"}, "out/w.log"},
      {{"q", "a", "--output=w.log"}, true, false, false, false, false, {"a"}, "w.log"},
      {{"q", "--output", "-w.log", "-o", "v.log", "a"},
       true,
       false,
       false,
       false,
       false,
       {"a"},
       "v.log"},
      {{"q", "-o", "-", "a"}, true, false, false, false, false, {"a"}, "-"},
      {{"q", "--output=-", "a", " "}, true, false, false, false, false, {"a"}, "-"},
      {{"q", "-o", "w.log"}, true, false, false, false, false, {}, "w.log"},
      {{"q", "-o", "w.log", "a", "b"}, false, false, false, false, false, {}, ""},
      {{"q", "a", "b", "--output=-"}, false, false, false, false, false, {}, ""},
      {{"q", "-x"}, false, false, false, false, false, {}, ""},
      {{"q", "-hV"}, false, false, false, false, false, {}, ""},
      {{"q", "a", "-o"}, false, false, false, false, false, {}, ""},
      {{"q", "--output=", "a"}, false, false, false, false, false, {}, ""},
      {{"q", "--int-unit"}, false, false, false, false, false, {}, ""},
      {{"q", "--int-unit=kcal/mol"}, false, false, false, false, false, {}, ""},
      {{"q", "--compat=1"}, false, false, false, false, false, {}, ""},
  };
  // Paths are trimmed and blank ones dropped before they are counted, so "--output=-" with "a" and
  // " " is accepted while two real paths with one output are refused. After "--" everything is a
  // path, a lone "-" is a path as well, and the last of a repeated option holds. Short options
  // cannot be joined, hence the refusal of "-hV".
  for (const auto& c : cases) {
    cmdline cl;
    bool ok = refusal_of(std::vector<std::string>(c.args.begin() + 1, c.args.end()), cl).empty();
    std::string what;
    for (size_t i = 1; i < c.args.size(); ++i)
      what += std::string(" ") + c.args[i];
    EXPECT_EQ(ok, c.ok) << what;
    // For refused rows the remaining fields are fillers and are not compared.
    if (!ok)
      continue;
    EXPECT_EQ(cl.opt.compat, c.compat) << what;
    EXPECT_EQ(cl.opt.int_unit == intensity_unit::km_per_mol, c.km_per_mol) << what;
    EXPECT_EQ(cl.help, c.help) << what;
    EXPECT_EQ(cl.version, c.version) << what;
    EXPECT_EQ(cl.paths, c.paths) << what;
    EXPECT_EQ(cl.output, c.output) << what;
  }
  std::string usage = usage_text();
  for (const char* opt : {"--compat", "--int-unit", "--help", "-h,", "--version", "-V,", "-o PATH,",
                          "--output=PATH", "MOLDEN-FILE", "prompt", "_fake.out", "pymatgen",
                          "--hpmodes", "--charge=N", "--multiplicity=M"})
    EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

// Every option that takes a value says the same when the value is absent,
// empty after "=" or an empty next argument.
TEST(Options, MissingValuesAlike) {
  int checked = 0;
  // Walks the program's own option table, so an option added there with a value is covered without
  // a change here.
  for (size_t k = 0; k < option_count; ++k) {
    const option_row& o = option_table[k];
    if (!o.value)
      continue;
    std::string want = std::string("option '") + o.name + "' needs " + o.needs;
    // The three forms are: nothing after the name, nothing after "=", and an empty next argument.
    // In the last two a path follows, which must not be taken as the value.
    for (std::vector<std::string> args : {std::vector<std::string>{"a", o.name},
                                          {std::string(o.name) + "=", "a"},
                                          {o.name, "", "a"}}) {
      cmdline cl;
      EXPECT_EQ(refusal_of(args, cl), want) << args[0] << " " << args[1];
    }
    ++checked;
  }
  // Without this the test would pass with nothing checked if no row of the table took a value.
  EXPECT_GT(checked, 0);
}

namespace {

// The man page as text: roff's "\-" is a dash; font changes and the
// no-break and zero-width escapes go.
std::string man_page_text() {
  std::ifstream in(QUOREL_SOURCE_DIR "/docs/quorel.1.in", std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 0; i < page.size(); ++i) {
    // A backslash that ends the page has no partner and is copied as it is.
    if (page[i] != '\\' || i + 1 == page.size()) {
      text += page[i];
      continue;
    }
    char c = page[i + 1];
    if (c == '-') {
      text += '-';
      ++i;
    } else if (c == 'f' && i + 2 < page.size()) {
      // Together with the loop's own step this passes over three characters for a one-letter font
      // such as \fB, and five for a two-letter one such as \f(BI.
      i += page[i + 2] == '(' ? 4 : 2;
    } else if (c == '%' || c == '&' || c == 'c') {
      ++i;
    } else {
      // Other escapes keep their backslash, and the character after it is looked at on the next
      // turn.
      text += page[i];
    }
  }
  return text;
}

// True when text holds word with no letter, digit or dash on either side.
bool has_word(const std::string& text, const std::string& word) {
  // The cast is required: isalnum is undefined for negative char values, which bytes beyond ASCII
  // can be.
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  // The search goes on one character after a rejected hit, so a later free-standing use is still
  // found. For "-o", the hit inside "--output" is rejected by the dash before it, while "-o PATH"
  // is accepted.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool before = at > 0 && part(text[at - 1]);
    bool after = at + word.size() < text.size() && part(text[at + word.size()]);
    if (!before && !after)
      return true;
  }
  return false;
}

} // namespace

// Each form of each option is in the usage text and in the man page.
TEST(Options, UsageAndManPageNameEveryOption) {
  std::string usage = usage_text(), page = man_page_text();
  // A man page that cannot be opened gives an empty text; this stops the test with one clear
  // failure.
  ASSERT_FALSE(page.empty());
  for (size_t k = 0; k < option_count; ++k) {
    const option_row& o = option_table[k];
    for (const char* form : {o.name, o.short_name}) {
      // An option may have no short name, in which case the table holds a null pointer.
      if (!form)
        continue;
      EXPECT_TRUE(has_word(usage, form)) << form << " is not in the usage text";
      EXPECT_TRUE(has_word(page, form)) << form << " is not in the man page";
    }
  }
}

TEST(Options, HpmodesChargeAndMultiplicity) {
  const struct {
    std::vector<const char*> args;
    const char* error; // nullptr: accepted
    bool hpmodes = false;
    int32_t charge = 0, multiplicity = 1;
    // True once either option was given, even with its default value: "--multiplicity=1" leaves 0
    // and 1 in place but still counts as given.
    bool given = false;
  } cases[] = {
      {{"--hpmodes", "a"}, nullptr, true, 0, 1, false},
      {{"--charge=-1", "--multiplicity=2"}, nullptr, false, -1, 2, true},
      {{"--charge", "+2", "--multiplicity", "3", "a"}, nullptr, false, 2, 3, true},
      {{"--charge", "-1", "a"}, nullptr, false, -1, 1, true}, // a value, not an option
      {{"--charge=-2147483648"}, nullptr, false, INT32_MIN, 1, true},
      {{"--multiplicity=1"}, nullptr, false, 0, 1, true},
      {{"--charge=1", "--charge=0"}, nullptr, false, 0, 1, true}, // the last one holds
      {{"--charge=1.5"}, "bad value '1.5' for --charge (an integer, such as 0, -1 or 2)"},
      {{"--charge=2147483648"},
       "bad value '2147483648' for --charge (an integer, such as 0, -1 or 2)"},
      {{"--charge="}, "option '--charge' needs an integer"},
      {{"a", "--charge"}, "option '--charge' needs an integer"},
      {{"--multiplicity=0"},
       "bad value '0' for --multiplicity (a whole number from 1: 1 "
       "singlet, 2 doublet, 3 triplet)"},
      {{"--multiplicity", "two"},
       "bad value 'two' for --multiplicity (a whole number from 1: "
       "1 singlet, 2 doublet, 3 triplet)"},
      {{"--multiplicity"}, "option '--multiplicity' needs a whole number from 1"},
      {{"--hpmodes=1"}, "unknown option '--hpmodes=1'"},
  };
  // There is no program name in these rows, so the whole list is passed on. The rows show that a
  // charge may be any 32-bit integer with an optional sign, while a multiplicity starts at 1.
  for (const auto& c : cases) {
    cmdline cl;
    std::string error = refusal_of(std::vector<std::string>(c.args.begin(), c.args.end()), cl);
    std::string what;
    for (const char* a : c.args)
      what += std::string(" ") + a;
    EXPECT_EQ(error, c.error ? c.error : "") << what;
    if (!error.empty())
      continue;
    EXPECT_EQ(cl.opt.hpmodes, c.hpmodes) << what;
    EXPECT_EQ(cl.opt.charge, c.charge) << what;
    EXPECT_EQ(cl.opt.multiplicity, c.multiplicity) << what;
    EXPECT_EQ(cl.charge_mult, c.given) << what;
  }
}

// The warnings of a run, one line each, in this order: --charge or
// --multiplicity without --compat, the intensity unit, fields of asterisks.
TEST(Warnings, Texts) {
  // The same objects are used throughout, and each step changes a few fields, so want grows along
  // with the conditions set so far.
  cmdline cl;
  model m;
  sink out;
  out.name = "w_fake.out";
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), std::vector<std::string>{});

  out.ch.overflow_count = 1;
  out.ch.first_overflow_line = 30;
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out),
            std::vector<std::string>{"quorel: warning: 1 value too wide for its field was written "
                                     "as asterisks in w_fake.out, on line 30; readers of Gaussian "
                                     "output may stop there"});

  m.largest_int_value = 0.1262795; // 4 decimals, as in the output
  // In km/mol the size of the intensities raises no doubt, so the asterisks remain the one
  // warning.
  m.opt.int_unit = intensity_unit::km_per_mol;
  out.ch.overflow_count = 12;
  std::vector<std::string> want = {
      "quorel: warning: 12 values too wide for their fields were written as asterisks in "
      "w_fake.out, the first on line 30; readers of Gaussian output may stop there"};
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want);

  cl.charge_mult = true;
  cl.opt.compat = true;
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want); // used by --compat
  cl.opt.compat = false;
  // Inserted at the front, because the charge warning precedes the one on asterisks already in the
  // list.
  want.insert(want.begin(),
              "quorel: warning: --charge and --multiplicity set the charge line of the --compat "
              "layout; the plain layout has none, so they were not used");
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want);

  m.largest_int_value = 82.72;
  m.opt.int_unit = intensity_unit::au;
  // Goes between the two others. The converted figure is 82.72 * 974.85541 = 80640.0395, rounded
  // to four decimals.
  want.insert(want.begin() + 1,
              "quorel: warning: w.molden: the largest [INT] value, 82.7200, taken as atomic units "
              "(the default) gives 80640.0395 km/mol, more than any real band; if the file holds "
              "km/mol, convert it again with --int-unit=km/mol");
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want);
}

} // namespace
