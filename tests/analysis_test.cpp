// What the program works out from a Molden file: reduced masses and force
// constants from the modes (checked against the formulas computed here, and
// against the values of real Gaussian logs), the kind of the modes'
// vectors, and the writer whose layout a file has.
#include "analysis/normal_modes.h"
#include "driver/convert.h"
#include "molden/writers.h"
#include "runprog.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

const std::string source = QUOREL_SOURCE_DIR;

// The whole conversion of Molden text in memory; the output in out.
struct converted {
  model m;
  std::string out;
};

converted convert_text(const std::string& text, bool compat) {
  converted c;
  c.m.opt.compat = compat;
  molden_file f = mem_file(text);
  sink con, out;
  convert(f, c.m, con, out);
  c.out = out.ch.buf;
  return c;
}

// The masses of the most abundant isotopes, in u (AME2020), for the
// elements of the files below.
const std::map<int32_t, double> isotope = {
    {1, 1.00782503224}, {6, 12.0}, {8, 15.99491461957}, {16, 31.9720711744}};

// 4 pi^2 c^2 in cm^2/s^2 times 1 u in kg, over 100 N/m per mDyne/A.
double force_constant_here(double nu, double mu) {
  const double pi = 3.14159265358979323846, c = 29979245800.0, u = 1.66053906660e-27;
  return 4 * pi * pi * c * c * nu * nu * mu * u / 100;
}

// The line of the --compat output that begins with label, after the first
// skip lines that do.
std::string line_of(const std::string& out, const std::string& label, int skip = 0) {
  size_t at = 0;
  for (;;) {
    at = out.find("\r\n" + label, at);
    if (at == std::string::npos)
      return "";
    at += 2;
    if (skip-- == 0)
      return out.substr(at, out.find("\r\n", at) - at);
  }
}

// Reduced masses and force constants of real files against the formulas:
// mu = sum(m x^2) / sum(x^2), k = 4 pi^2 c^2 nu^2 mu.
TEST(ReducedMasses, RealFilesAgainstTheFormulas) {
  for (const char* name :
       {"tests/readers/psi4-water.molden", "tests/inputs/water-VIBRATIONS-1.mol",
        "tests/inputs/h2co-cartesian.molden", "tests/readers/h2co-angs.molden"}) {
    converted c = convert_text(read_file(source + "/" + name), true);
    const model& m = c.m;
    ASSERT_EQ(m.reduced_masses.size(), m.frequencies.size()) << name;
    ASSERT_EQ(m.force_constants.size(), m.frequencies.size()) << name;
    size_t per = 3 * static_cast<size_t>(m.atom_count);
    for (size_t p = 0; p < m.frequencies.size(); ++p) {
      double weighted = 0, plain = 0;
      for (size_t j = 0; j < per; ++j) {
        double x = m.displacements[per * p + j];
        weighted += isotope.at(m.atomic_numbers[j / 3]) * x * x;
        plain += x * x;
      }
      double mu = plain > 0 ? weighted / plain : 0;
      EXPECT_NEAR(m.reduced_masses[p], mu, 1e-12 * mu) << name << " mode " << p + 1;
      double k = force_constant_here(m.frequencies[p], mu);
      EXPECT_NEAR(m.force_constants[p], k, 1e-9 * k) << name << " mode " << p + 1;
    }
  }
}

// Methane from a real Gaussian 16 log (repository patonlab/GoodVibes,
// goodvibes/examples/methane.log, B3LYP/6-31G(d)): in the E and A1 modes
// the carbon does not move, so the reduced mass is the hydrogen's whatever
// the precision of the vectors, and the log's rows come out exactly.
TEST(ReducedMasses, MethaneAsAGaussianLog) {
  const char* text = "[Atoms] Angs\n"
                     "C 1 6 0 0 0\nH 2 1 0.6291 0.6291 0.6291\nH 3 1 -0.6291 -0.6291 0.6291\n"
                     "H 4 1 -0.6291 0.6291 -0.6291\nH 5 1 0.6291 -0.6291 -0.6291\n"
                     "[FREQ]\n1593.3084\n1593.3084\n3051.3248\n"
                     "[FR-NORM-COORD]\n"
                     "vibration 1\n0 0 0\n0.40 -0.14 -0.27\n-0.40 0.14 -0.27\n"
                     "-0.40 -0.14 0.27\n0.40 0.14 0.27\n"
                     "vibration 2\n0 0 0\n-0.08 0.39 -0.31\n0.08 -0.39 -0.31\n"
                     "0.08 0.39 0.31\n-0.08 -0.39 0.31\n"
                     "vibration 3\n0 0 0\n0.29 0.29 0.29\n-0.29 -0.29 0.29\n"
                     "-0.29 0.29 -0.29\n0.29 -0.29 -0.29\n";
  converted c = convert_text(text, true);
  EXPECT_EQ(line_of(c.out, " Red. masses --"),
            " Red. masses --      1.0078                 1.0078                 1.0078");
  EXPECT_EQ(line_of(c.out, " Frc consts  --"),
            " Frc consts  --      1.5074                 1.5074                 5.5286");
}

// Force constants from the reduced masses and frequencies of real Gaussian
// logs, an imaginary mode among them: Gaussian writes the force constant
// of the real frequency, positive. The logs give mu to four decimals, so
// k is good to what that rounding allows.
TEST(ForceConstants, AsRealGaussianLogs) {
  const struct {
    double nu, mu, k;
    const char* log;
  } cases[] = {
      {-426.4133, 2.9965, 0.3210, "goodvibes/examples/gconf_ee_boltz/Aminoxylation_TS1_R.log"},
      {-429.5394, 2.8673, 0.3117, "goodvibes/examples/gconf_ee_boltz/Aminoxylation_TS2_S.log"},
      {38.9640, 6.9478, 0.0062, "goodvibes/examples/gconf_ee_boltz/Aminoxylation_TS1_R.log"},
      {2016.9478, 1.0771, 2.5816, "goodvibes/examples/media_conc/H2O.log"},
      {3611.8777, 1.0504, 8.0739, "goodvibes/examples/media_conc/H2O.log"},
      {3836.4905, 1.0745, 9.3178, "goodvibes/examples/media_conc/H2O.log"},
      {1373.5436, 1.1787, 1.3103, "goodvibes/examples/methane.log"},
      {3160.9657, 1.1019, 6.4866, "goodvibes/examples/methane.log"},
  };
  for (const auto& c : cases) {
    double k = force_constant(c.nu, c.mu);
    double rounding = k * 0.00005 / c.mu + 0.00005;
    EXPECT_NEAR(k, c.k, rounding) << c.log << " " << c.nu;
    EXPECT_GT(k, 0) << c.nu;
  }
  // Through the whole conversion: [RMASS] as read, and the row's force
  // constant computed from it.
  converted c = convert_text("[Atoms] AU\nH 1 1 0 0 0\nH 2 1 0 0 1.4\n[FREQ]\n-426.4133\n"
                             "[FR-NORM-COORD]\nv\n0 0 1\n0 0 -1\n[RMASS]\n2.9965\n",
                             true);
  EXPECT_EQ(line_of(c.out, " Red. masses --"), " Red. masses --      2.9965");
  EXPECT_EQ(line_of(c.out, " Frc consts  --"), " Frc consts  --      0.3210");
}

// Which metric makes the modes orthogonal tells Cartesian displacements from
// mass-weighted vectors; only a clear answer converts.
TEST(NormalModes, VectorKinds) {
  const struct {
    const char* file;
    mode_vectors kind;
  } cases[] = {
      {"tests/inputs/h2co-cartesian.molden", mode_vectors::cartesian},
      {"tests/inputs/h2co-mass-weighted.molden", mode_vectors::mass_weighted},
      // Water's three Cartesian modes are nearly orthogonal without the
      // masses too (0.05): not clear, so kept.
      {"tests/readers/psi4-water.molden", mode_vectors::undecided},
      {"tests/inputs/water-VIBRATIONS-1.mol", mode_vectors::undecided},
      {"tests/inputs/water-kmmol.molden", mode_vectors::neither},    // made-up vectors
      {"tests/readers/hf-1mode.molden", mode_vectors::not_examined}, // one mode
      {"examples/co2.molden", mode_vectors::undecided},              // orthogonal under both
  };
  for (const auto& c : cases) {
    converted plain = convert_text(read_file(source + "/" + c.file), false);
    EXPECT_EQ(plain.m.vectors, mode_vectors::not_examined) << c.file; // --compat only
    converted compat = convert_text(read_file(source + "/" + c.file), true);
    EXPECT_EQ(compat.m.vectors, c.kind) << c.file;
  }

  // A massless atom (atomic number 0): nothing is compared.
  converted dummy = convert_text("[Atoms] AU\nX 1 0 0 0 0\nH 2 1 0 0 1\n[FREQ]\n100\n200\n"
                                 "[FR-NORM-COORD]\nv\n1 0 0\n0 0 0\nv\n0 1 0\n0 0 1\n",
                                 true);
  EXPECT_EQ(dummy.m.vectors, mode_vectors::not_examined);
}

// The mass-weighted file holds L = sqrt(m) x of the Cartesian one: converted,
// its vectors are the Cartesian ones (both of length 1, to the file's eight
// decimals), and so are its reduced masses.
TEST(NormalModes, MassWeightedConverted) {
  converted cart = convert_text(read_file(source + "/tests/inputs/h2co-cartesian.molden"), true);
  converted mw = convert_text(read_file(source + "/tests/inputs/h2co-mass-weighted.molden"), true);
  ASSERT_EQ(cart.m.displacements.size(), mw.m.displacements.size());
  for (size_t j = 0; j < cart.m.displacements.size(); ++j)
    EXPECT_NEAR(mw.m.displacements[j], cart.m.displacements[j], 2e-7) << j;
  for (size_t p = 0; p < cart.m.reduced_masses.size(); ++p)
    EXPECT_NEAR(mw.m.reduced_masses[p], cart.m.reduced_masses[p], 1e-5 * cart.m.reduced_masses[p])
        << p;
  // The plain layout writes the vectors as read.
  converted plain =
      convert_text(read_file(source + "/tests/inputs/h2co-mass-weighted.molden"), false);
  EXPECT_NE(plain.m.displacements, mw.m.displacements);
  EXPECT_TRUE(plain.m.reduced_masses.empty());
  EXPECT_TRUE(plain.m.force_constants.empty());
}

// Reduced masses of vectors of zeros, and as read from [RMASS].
TEST(ReducedMasses, EdgeCases) {
  std::vector<double> masses = {1.0, 16.0};
  double zeros[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(reduced_mass(zeros, masses), 0.0);
  double hydrogen_only[6] = {0.3, 0, 0, 0, 0, 0};
  EXPECT_EQ(reduced_mass(hydrogen_only, masses), 1.0);
  double both[6] = {1, 0, 0, 1, 0, 0}; // (1 + 16) / 2
  EXPECT_EQ(reduced_mass(both, masses), 8.5);
  converted c = convert_text("[Atoms] AU\nH 1 1 0 0 0\nH 2 1 0 0 1.4\n[FREQ]\n4000\n"
                             "[FR-NORM-COORD]\nv\n0 0 1\n0 0 -1\n[RMASS]\n2.5\n",
                             true);
  EXPECT_FALSE(c.m.reduced_masses_from_modes);
  EXPECT_EQ(c.m.reduced_masses, std::vector<double>{2.5}); // as read, not the modes' 1.0078
}

// The field pictures of the writers' marks.
TEST(Writers, LaidOut) {
  const struct {
    const char* line;
    const char* picture;
    bool fits;
  } cases[] = {
      {" C     1  6     0.269445     1.410118     0.000000", "A2,I6,I3,3F13.6", true},
      {" C     1  6     0.269445     1.410118     0.00000", "A2,I6,I3,3F13.6", false},
      {" C     1  6     0.269445     1.410118     0.000000 ", "A2,I6,I3,3F13.6", false},
      {"   53.1981", "F10.4", true},
      {"  -53.1981", "F10.4", true},
      {"   53.19810", "F10.4", false},
      {"    53.198", "F10.4", false},
      {"   5 .1981", "F10.4", false},
      {"vibration     1", "'vibration',I6", true},
      {"vibration     1", "'vibration',I5", false},
      {"Vibration     1", "'vibration',I6", false},
      {" vibration      1", "' vibration',I7", true},
      {"     -0.00000000      0.00000000", "F16.8,F16.8", true},
      {"ab  12", "A2,2X,I2", true},
      {"ab 112", "A2,2X,I2", false},
      {"", "", true},
      {"x", "", false},
      {"12", "I", false}, // no width
  };
  for (const auto& c : cases)
    EXPECT_EQ(laid_out(c.line, c.picture), c.fits) << "'" << c.line << "' " << c.picture;
}

// Near misses of the marks name no writer: the unit then comes from the
// values.
TEST(Writers, NearMisses) {
  const struct {
    const char* text;
    const char* writer; // nullptr: none
  } cases[] = {
      {" [Molden Format]\n [Atoms] AU\nO 1 8 0 0 0\n [FREQ]\n 1\n [FR-NORM-COORD]\n vibration      1\n",
       "CP2K"},
      {"[Molden Format]\n [Atoms] AU\nO 1 8 0 0 0\n [FREQ]\n 1\n [FR-NORM-COORD]\n vibration      1\n",
       nullptr}, // no blank before the first label
      {" [Molden Format]\n [Atoms] AU\nO 1 8 0 0 0\n [FREQ]\n 1\n [FR-NORM-COORD]\n vibration 1\n",
       nullptr},
      {" [MOLDEN FORMAT]\n [N_FREQ]\n 1\n", "MOLCAS"},
      {" [Molden Format]\n [N_FREQ]\n 1\n", "OpenMolcas"},
      {"[MOLDEN FORMAT]\n[N_FREQ]\n1\n", nullptr}, // another converter's
      {"[Molden Format]\n[FR-NORM-COORD]\n       vibration    1\n", "BAGEL"},
      {"[Molden Format]\n[FR-NORM-COORD]\n        vibration    1\n", nullptr},
      {"[Gabedit Format]\n", "Gabedit"},
      {"[Molden Format]\n[FREQ]\n     47.87000000\n[FR-NORM-COORD]\nvibration 1\n"
       "    -0.00000000      0.00000000     -0.04456069\n",
       "Molden"},
      {"[Molden Format]\n[FREQ]\n        2170.7567079890\n[FR-NORM-COORD]\nvibration 1\n"
       "           0.0000000000        0.0000000000       -0.0686571635\n",
       nullptr}, // Psi4
      {"[Molden Format]\n[Atoms] Angs\n S     1 16     0.000000     0.000000     0.103000\n"
       "[FREQ]\n 1183.4521\n[FR-NORM-COORD]\nvibration     1\n    0.000000     0.000000    -0.060200\n",
       "Open Babel"},
      {"[Molden Format]\n[Atoms] Angs\n S     1 16     0.000000     0.000000     0.103000\n"
       "[FREQ]\n 1183.452\n[FR-NORM-COORD]\nvibration     1\n    0.000000     0.000000    -0.060200\n",
       nullptr}, // three decimals
  };
  // A first line of a million characters that begins as a mark: kept short,
  // and no mark.
  {
    std::string text = "[Gabedit Format]" + std::string(1000000, ' ') + "\n";
    molden_file f = mem_file(text);
    molden_layout l = read_layout(f, true);
    EXPECT_EQ(l.first_line.size(), 201u);
    EXPECT_EQ(identify_writer(l), nullptr);
  }
  for (const auto& c : cases) {
    std::string text = c.text; // mem_file reads it in place
    molden_file f = mem_file(text);
    const writer_mark* w = identify_writer(read_layout(f, true));
    EXPECT_STREQ(w ? w->writer : nullptr, c.writer) << c.text;
  }
}

} // namespace
