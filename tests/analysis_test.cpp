// What the program works out from a Molden file: reduced masses and force
// constants from the modes (checked against the formulas computed here, and
// against the values of real Gaussian logs), the kind of the modes'
// vectors, and the writer whose layout a file has.
//
// Then the thermochemistry: principal inertia, point groups and symmetry numbers,
// rigid motions among the modes and the ideal-gas thermochemistry, each
// checked against a computation of its own here (closed-form moments, the
// partition function differentiated numerically, the rigid motions built by
// hand) or against the values that Gaussian printed for the same molecule.
#include "analysis/constants.h"
#include "analysis/gas_thermochemistry.h"
#include "analysis/inertia.h"
#include "analysis/masses.h"
#include "analysis/normal_modes.h"
#include "analysis/rigid_motions.h"
#include "analysis/summary.h"
#include "analysis/symmetry.h"
#include "analysis/thermochemistry.h"
#include "driver/convert.h"
#include "gaussian_log/thermochemistry.h"
#include "molden/writers.h"
#include "runprog.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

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

namespace {

struct atom {
  int32_t z;
  double x, y, z_;
};

std::vector<double> positions_of(const std::vector<atom>& atoms) {
  std::vector<double> out;
  for (const atom& a : atoms) {
    out.push_back(a.x);
    out.push_back(a.y);
    out.push_back(a.z_);
  }
  return out;
}

std::vector<int32_t> numbers_of(const std::vector<atom>& atoms) {
  std::vector<int32_t> out;
  for (const atom& a : atoms)
    out.push_back(a.z);
  return out;
}

std::vector<double> masses_of(const std::vector<atom>& atoms) {
  std::vector<double> out;
  for (const atom& a : atoms)
    out.push_back(isotope_mass(a.z));
  return out;
}

const double pi = 3.14159265358979323846;

// n atoms of element z on a circle of radius r in the plane at height h,
// the first at angle phase (degrees).
std::vector<atom> ring(int32_t z, int n, double r, double h, double phase = 0) {
  std::vector<atom> out;
  for (int k = 0; k < n; ++k) {
    double a = (phase + 360.0 * k / n) * pi / 180;
    out.push_back({z, r * std::cos(a), r * std::sin(a), h});
  }
  return out;
}

std::vector<atom> join(std::vector<std::vector<atom>> parts) {
  std::vector<atom> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- The masses ----------------------------------------------------------

TEST(IsotopeMasses, MostAbundantIsotopes) {
  // Values as Gaussian prints them ("and mass  15.99491") and in its
  // AtmWgt= rows.
  struct row {
    int32_t z;
    int32_t mass_number;
    double mass;
  } rows[] = {{1, 1, 1.0078250},    {6, 12, 12.0},          {7, 14, 14.0030740},
              {8, 16, 15.9949146},  {13, 27, 26.9815385},   {16, 32, 31.9720707},
              {17, 35, 34.9688527}, {26, 56, 55.9349363},   {29, 63, 62.9295977},
              {35, 79, 78.9183376}, {53, 127, 126.9044719}, {92, 238, 238.0507884}};
  for (const row& r : rows) {
    EXPECT_EQ(default_isotope(r.z).mass_number, r.mass_number) << r.z;
    EXPECT_NEAR(isotope_mass(r.z), r.mass, 6e-7) << r.z;
  }
  EXPECT_EQ(isotope_mass(0), 0.0);
  EXPECT_EQ(isotope_mass(119), 0.0);
  EXPECT_EQ(isotope_mass(-1), 0.0);
  for (int32_t z = 1; z <= 118; ++z) { // every element has one, near its mass number
    auto i = default_isotope(z);       // "isotope" also names the table above
    EXPECT_GE(i.mass_number, z) << z;
    EXPECT_NEAR(i.mass, i.mass_number, 0.25) << z;
  }
}

// ---- The eigen-solver and the moments of inertia -------------------------

TEST(SymmetricEigen, ResidualsOrthonormalAscending) {
  const double matrices[][3][3] = {
      {{2, 0, 0}, {0, 1, 0}, {0, 0, 3}},
      {{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 1}},
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, // rank one: 0, 0, 3
      {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}, // all equal
      {{1e-8, 3e-9, 0}, {3e-9, 2e-8, 1e-9}, {0, 1e-9, 5e-9}},
      {{-2, 1e6, 3}, {1e6, 7, -4}, {3, -4, 1e-3}}, // wide range
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& a : matrices) {
    eigen_system e = symmetric_eigen(a);
    double scale = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        scale = std::max(scale, std::fabs(a[i][j]));
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        EXPECT_LE(e.values[k - 1], e.values[k]);
      }
      for (int i = 0; i < 3; ++i) {
        double av = 0;
        for (int j = 0; j < 3; ++j)
          av += a[i][j] * e.vectors[k][j];
        EXPECT_NEAR(av, e.values[k] * e.vectors[k][i], 1e-13 * scale + 1e-300);
      }
      for (int l = 0; l < 3; ++l) {
        double d = 0;
        for (int i = 0; i < 3; ++i)
          d += e.vectors[k][i] * e.vectors[l][i];
        EXPECT_NEAR(d, k == l ? 1.0 : 0.0, 1e-13);
      }
    }
  }
  // The trace and the determinant are kept.
  eigen_system e = symmetric_eigen(matrices[1]);
  EXPECT_NEAR(e.values[0] + e.values[1] + e.values[2], 8, 1e-13);
  double det = 4 * (3 * 1 - 0.25) - 1 * (1 * 1 - 0.5 * 2) + 2 * (1 * 0.5 - 3 * 2);
  EXPECT_NEAR(e.values[0] * e.values[1] * e.values[2], det, 1e-12);
}

TEST(Inertia, ClosedFormMoments) {
  const double mH = isotope_mass(1), mO = isotope_mass(8);
  // Water, in the yz plane with its twofold axis along z.
  double r = 0.9572, half = 104.52 / 2 * pi / 180;
  double s = r * std::sin(half), c = r * std::cos(half);
  std::vector<atom> water = {{8, 0, 0, 0}, {1, 0, s, -c}, {1, 0, -s, -c}};
  double M = mO + 2 * mH, zc = -2 * mH * c / M;
  double about_axis = 2 * mH * s * s;
  double in_plane = mO * zc * zc + 2 * mH * (c + zc) * (c + zc);
  principal_inertia w = inertia_of(positions_of(water), masses_of(water));
  EXPECT_NEAR(w.total_mass, M, 1e-12);
  EXPECT_NEAR(w.center[2], zc, 1e-12);
  EXPECT_NEAR(w.moments[0], std::min(about_axis, in_plane), 1e-10);
  EXPECT_NEAR(w.moments[1], std::max(about_axis, in_plane), 1e-10);
  EXPECT_NEAR(w.moments[2], about_axis + in_plane, 1e-10); // a planar molecule
  // The smallest moment is the one about y, in the plane and across the
  // twofold axis (in_plane < about_axis); the next is about that axis, z.
  ASSERT_LT(in_plane, about_axis);
  EXPECT_NEAR(std::fabs(w.axes[0][1]), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(w.axes[1][2]), 1.0, 1e-12);
  EXPECT_EQ(rotor_kind_of(w, 1e-4), rotor_kind::asymmetric_top);

  // A linear molecule off the origin and along a slanted line.
  std::vector<atom> co2 = {
      {6, 1, 1, 1},
      {8, 1 + 1.16 / std::sqrt(3.0), 1 + 1.16 / std::sqrt(3.0), 1 + 1.16 / std::sqrt(3.0)},
      {8, 1 - 1.16 / std::sqrt(3.0), 1 - 1.16 / std::sqrt(3.0), 1 - 1.16 / std::sqrt(3.0)}};
  principal_inertia l = inertia_of(positions_of(co2), masses_of(co2));
  EXPECT_NEAR(l.moments[0], 0, 1e-10);
  EXPECT_NEAR(l.moments[1], 2 * mO * 1.16 * 1.16, 1e-10);
  EXPECT_NEAR(l.moments[2], 2 * mO * 1.16 * 1.16, 1e-10);
  EXPECT_EQ(rotor_kind_of(l, 1e-4), rotor_kind::linear);

  // Methane: a spherical top of 8/3 mH r^2.
  double a = 1.087 / std::sqrt(3.0);
  std::vector<atom> ch4 = {
      {6, 0, 0, 0}, {1, a, a, a}, {1, -a, -a, a}, {1, -a, a, -a}, {1, a, -a, -a}};
  principal_inertia t = inertia_of(positions_of(ch4), masses_of(ch4));
  for (double m : t.moments)
    EXPECT_NEAR(m, 8.0 / 3 * mH * 1.087 * 1.087, 1e-10);
  EXPECT_EQ(rotor_kind_of(t, 1e-4), rotor_kind::spherical_top);

  // One atom, and atoms all on one point.
  std::vector<atom> one = {{18, 3, 4, 5}};
  EXPECT_EQ(rotor_kind_of(inertia_of(positions_of(one), masses_of(one)), 1e-4), rotor_kind::atom);
  std::vector<atom> stacked = {{1, 2, 2, 2}, {1, 2, 2, 2}, {8, 2, 2, 2}};
  EXPECT_EQ(rotor_kind_of(inertia_of(positions_of(stacked), masses_of(stacked)), 1e-4),
            rotor_kind::atom);
  EXPECT_EQ(rotor_kind_of(inertia_of({}, {}), 1e-4), rotor_kind::atom);
}

// ---- Point groups ---------------------------------------------------------

struct group_case {
  const char* molecule;
  std::vector<atom> atoms;
  const char* group;
  int32_t operations;
  int32_t symmetry_number;
};

std::vector<group_case> group_cases() {
  double a = 1.087 / std::sqrt(3.0);
  double phi = (1 + std::sqrt(5.0)) / 2;
  std::vector<atom> icosahedron;
  for (double s1 : {-1.0, 1.0})
    for (double s2 : {-phi, phi}) {
      icosahedron.push_back({5, 0, s1, s2});
      icosahedron.push_back({5, s1, s2, 0});
      icosahedron.push_back({5, s2, 0, s1});
    }
  // A generic point and its images under S4 about z: (x, y, z) -> (-y, x, -z).
  auto s4_orbit = [](int32_t z, double x, double y, double h) {
    return std::vector<atom>{{z, x, y, h}, {z, -y, x, -h}, {z, -x, -y, h}, {z, y, -x, -h}};
  };
  // Ethane: C-C along z, three H on each carbon.
  auto ethane = [](double twist) {
    return join({{{6, 0, 0, 0.765}, {6, 0, 0, -0.765}},
                 ring(1, 3, 1.02, 1.16, 0),
                 ring(1, 3, 1.02, -1.16, twist)});
  };
  return {
      {"water",
       {{8, 0, 0, 0.1173}, {1, 0, 0.7572, -0.4692}, {1, 0, -0.7572, -0.4692}},
       "C2V",
       4,
       2},
      {"carbon dioxide", {{6, 0, 0, 0}, {8, 0, 0, 1.16}, {8, 0, 0, -1.16}}, "D*H", 8, 2},
      {"hydrogen cyanide", {{1, 0, 0, -1.6}, {6, 0, 0, -0.5}, {7, 0, 0, 0.65}}, "C*V", 4, 1},
      {"dihydrogen", {{1, 0.37, 0, 0}, {1, -0.37, 0, 0}}, "D*H", 8, 2},
      {"methane",
       {{6, 0, 0, 0}, {1, a, a, a}, {1, -a, -a, a}, {1, -a, a, -a}, {1, a, -a, -a}},
       "TD",
       24,
       12},
      {"formaldehyde",
       {{6, 0, 0, 0}, {8, 0, 0, 1.205}, {1, 0, 0.935, -0.581}, {1, 0, -0.935, -0.581}},
       "C2V",
       4,
       2},
      {"ammonia", join({{{7, 0, 0, 0.116}}, ring(1, 3, 0.939, -0.271, 90)}), "C3V", 6, 3},
      {"planar ammonia", join({{{7, 0, 0, 0}}, ring(1, 3, 0.995, 0, 30)}), "D3H", 12, 6},
      {"benzene", join({ring(6, 6, 1.39, 0), ring(1, 6, 2.47, 0)}), "D6H", 24, 12},
      {"ethylene",
       {{6, 0.667, 0, 0},
        {6, -0.667, 0, 0},
        {1, 1.23, 0.92, 0},
        {1, 1.23, -0.92, 0},
        {1, -1.23, 0.92, 0},
        {1, -1.23, -0.92, 0}},
       "D2H",
       8,
       4},
      {"twisted ethylene",
       {{6, 0.667, 0, 0},
        {6, -0.667, 0, 0},
        {1, 1.23, 0.92, 0.3},
        {1, 1.23, -0.92, -0.3},
        {1, -1.23, 0.92, -0.3},
        {1, -1.23, -0.92, 0.3}},
       "D2",
       4,
       4},
      {"allene",
       {{6, 0, 0, 1.314179},
        {1, 0, 0.933149, 1.886367},
        {1, 0, -0.933149, 1.886367},
        {6, 0, 0, 0},
        {6, 0, 0, -1.314179},
        {1, -0.933149, 0, -1.886367},
        {1, 0.933149, 0, -1.886367}},
       "D2D",
       8,
       4},
      {"staggered ethane", ethane(60), "D3D", 12, 6},
      {"eclipsed ethane", ethane(0), "D3H", 12, 6},
      {"twisted ethane", ethane(25), "D3", 6, 6},
      {"sulfur hexafluoride",
       {{16, 0, 0, 0},
        {9, 1.56, 0, 0},
        {9, -1.56, 0, 0},
        {9, 0, 1.56, 0},
        {9, 0, -1.56, 0},
        {9, 0, 0, 1.56},
        {9, 0, 0, -1.56}},
       "OH",
       48,
       24},
      {"icosahedron", icosahedron, "IH", 120, 60},
      {"xenon tetrafluoride", join({{{54, 0, 0, 0}}, ring(9, 4, 1.95, 0)}), "D4H", 16, 8},
      {"eclipsed pentagons", join({ring(6, 5, 1.2, 1.65), ring(6, 5, 1.2, -1.65)}), "D5H", 20, 10},
      {"staggered pentagons", join({ring(6, 5, 1.2, 1.65), ring(6, 5, 1.2, -1.65, 36)}), "D5D", 20,
       10},
      {"boric acid", join({{{5, 0, 0, 0}}, ring(8, 3, 1.37, 0), ring(1, 3, 1.6, 0, 35)}), "C3H", 6,
       3},
      {"hydrogen peroxide",
       {{8, 0.7, 0.1, 0}, {8, -0.7, -0.1, 0}, {1, 0.9, 0.2, 0.93}, {1, -0.9, -0.2, 0.93}},
       "C2",
       2,
       2},
      {"trans diazene",
       {{7, 0.62, 0, 0}, {7, -0.62, 0, 0}, {1, 0.95, 0.95, 0}, {1, -0.95, -0.95, 0}},
       "C2H",
       4,
       2},
      {"hypochlorous acid", {{8, 0, 0, 0}, {1, 0.96, 0, 0}, {17, -0.4, 1.6, 0}}, "CS", 2, 1},
      {"inversion only",
       {{9, 1, 0.2, 0.1},
        {9, -1, -0.2, -0.1},
        {17, 0.3, 1.2, 0.4},
        {17, -0.3, -1.2, -0.4},
        {35, 0.1, 0.5, 1.7},
        {35, -0.1, -0.5, -1.7}},
       "CI",
       2,
       1},
      {"fluorochlorobromomethane",
       {{6, 0, 0, 0},
        {1, 0.63, 0.63, 0.63},
        {9, -0.8, -0.8, 0.8},
        {17, -1.0, 1.0, -1.0},
        {35, 1.1, -1.1, -1.1}},
       "C1",
       1,
       1},
      {"fourfold improper axis", join({s4_orbit(6, 1.0, 0.3, 0.5), s4_orbit(1, 1.6, 1.1, 0.9)}),
       "S4", 4, 2},
      {"one atom", {{18, 1, 2, 3}}, "OH", 48, 1},
  };
}

TEST(PointGroup, FromGeometry) {
  for (const group_case& c : group_cases()) {
    point_group g =
        find_point_group(positions_of(c.atoms), numbers_of(c.atoms), masses_of(c.atoms), 0.01);
    EXPECT_EQ(point_group_name(g), c.group) << c.molecule;
    EXPECT_EQ(operation_count(g), c.operations) << c.molecule;
    EXPECT_EQ(rotational_symmetry_number(g), c.symmetry_number) << c.molecule;
  }
}

TEST(PointGroup, WithinTheTolerance) {
  // Water with one hydrogen moved by 0.004 Angstrom is still C2V at 0.01 and
  // is CS at 0.001; the same molecule rotated and shifted gives the same.
  std::vector<atom> w = {{8, 0, 0, 0.1173}, {1, 0, 0.7572, -0.4692}, {1, 0, -0.7612, -0.4692}};
  EXPECT_EQ(point_group_name(find_point_group(positions_of(w), numbers_of(w), masses_of(w), 0.01)),
            "C2V");
  EXPECT_EQ(point_group_name(find_point_group(positions_of(w), numbers_of(w), masses_of(w), 0.001)),
            "CS");
  double c = std::cos(0.7), s = std::sin(0.7);
  std::vector<atom> moved;
  for (const atom& a : w)
    moved.push_back({a.z, c * a.x - s * a.y + 3, s * a.x + c * a.y - 1, a.z_ + 2});
  EXPECT_EQ(point_group_name(
                find_point_group(positions_of(moved), numbers_of(moved), masses_of(moved), 0.01)),
            "C2V");
  // A nearly linear molecule: linear within 0.01, bent within 0.001.
  std::vector<atom> cucn = {
      {29, 0, 0.778386, 0}, {6, 0.002939, -1.105753, 0}, {7, -0.002519, -2.276954, 0}};
  EXPECT_EQ(point_group_name(
                find_point_group(positions_of(cucn), numbers_of(cucn), masses_of(cucn), 0.01)),
            "C*V");
  EXPECT_EQ(point_group_name(
                find_point_group(positions_of(cucn), numbers_of(cucn), masses_of(cucn), 0.001)),
            "CS");
  // Atoms of different elements are never equivalent.
  std::vector<atom> hd = {{1, 0, 0, 0.37}, {9, 0, 0, -0.37}};
  EXPECT_EQ(
      point_group_name(find_point_group(positions_of(hd), numbers_of(hd), masses_of(hd), 0.01)),
      "C*V");
}

TEST(PointGroup, AbelianSubgroups) {
  struct row {
    point_group group;
    const char* subgroup;
  } rows[] = {
      {{point_group_kind::Cnv, 2}, "C2V"},   {{point_group_kind::Cnv, 3}, "CS"},
      {{point_group_kind::Dnh, 6}, "D2H"},   {{point_group_kind::Dnh, 3}, "C2V"},
      {{point_group_kind::Dnd, 2}, "C2V"},   {{point_group_kind::Dnd, 3}, "C2H"},
      {{point_group_kind::Td, 3}, "D2"},     {{point_group_kind::Oh, 4}, "D2H"},
      {{point_group_kind::Cinfv, 1}, "C2V"}, {{point_group_kind::Dinfh, 1}, "D2H"},
      {{point_group_kind::atom, 1}, "D2H"},  {{point_group_kind::S2n, 4}, "C2"},
      {{point_group_kind::S2n, 6}, "CI"},    {{point_group_kind::Cnh, 2}, "C2H"},
      {{point_group_kind::C1, 1}, "C1"},
  };
  for (const row& r : rows)
    EXPECT_EQ(point_group_name(largest_abelian_subgroup(r.group)), r.subgroup)
        << point_group_name(r.group);
}

// ---- Rigid motions among the modes ----------------------------------------

TEST(RigidMotions, TranslationsAndRotationsByShape) {
  // Water at a geometry away from the origin; modes built here: a
  // translation, a rotation about an axis through the centre of mass, a
  // rotation about the origin (a rotation plus a translation), the
  // symmetric stretch (centre of mass fixed), and a stretch with a little
  // rotation mixed in.
  std::vector<atom> w = {{8, 1, 2, 3.1173}, {1, 1, 2.7572, 2.5308}, {1, 1, 1.2428, 2.5308}};
  std::vector<double> pos = positions_of(w), m = masses_of(w);
  double M = m[0] + m[1] + m[2];
  double com[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      com[k] += m[i] * pos[3 * i + k] / M;
  std::vector<double> modes;
  auto add = [&](std::vector<double> v) { modes.insert(modes.end(), v.begin(), v.end()); };
  add({0.3, 0.1, 0, 0.3, 0.1, 0, 0.3, 0.1, 0});
  auto rotation = [&](const double axis[3], const double origin[3]) {
    std::vector<double> v(9);
    for (int i = 0; i < 3; ++i) {
      double d[3];
      for (int k = 0; k < 3; ++k)
        d[k] = pos[3 * i + k] - origin[k];
      v[3 * i + 0] = axis[1] * d[2] - axis[2] * d[1];
      v[3 * i + 1] = axis[2] * d[0] - axis[0] * d[2];
      v[3 * i + 2] = axis[0] * d[1] - axis[1] * d[0];
    }
    return v;
  };
  const double x_axis[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
  add(rotation(x_axis, com));
  add(rotation(x_axis, zero));
  // The symmetric stretch: hydrogens out along their bonds, oxygen back so
  // that the centre of mass stays.
  std::vector<double> stretch(9, 0.0);
  for (int i = 1; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      stretch[3 * i + k] = pos[3 * i + k] - pos[k];
  for (int k = 0; k < 3; ++k)
    stretch[k] = -(m[1] * stretch[3 + k] + m[2] * stretch[6 + k]) / m[0];
  add(stretch);
  std::vector<double> mixed = stretch, turn = rotation(x_axis, com);
  for (int i = 0; i < 9; ++i)
    mixed[i] += 0.1 * turn[i];
  add(mixed);

  std::vector<double> f = rigid_fractions(pos, m, modes);
  ASSERT_EQ(f.size(), 5u);
  EXPECT_NEAR(f[0], 1, 1e-12);
  EXPECT_NEAR(f[1], 1, 1e-12);
  EXPECT_NEAR(f[2], 1, 1e-12);
  EXPECT_NEAR(f[3], 0, 1e-12);
  // The mixed mode: the rotation's share of its mass-weighted length.
  auto mass_norm = [&](const std::vector<double>& v) {
    double s = 0;
    for (int i = 0; i < 9; ++i)
      s += m[i / 3] * v[i] * v[i];
    return s;
  };
  EXPECT_NEAR(f[4], 0.01 * mass_norm(turn) / mass_norm(mixed), 1e-12);
  std::vector<bool> rigid = rigid_modes(pos, m, modes);
  EXPECT_EQ(rigid, (std::vector<bool>{true, true, true, false, false}));
}

TEST(RigidMotions, LinearMoleculeHasFiveAndAtMostThatManyAreTaken) {
  // Carbon dioxide along z: the rotation about z moves nothing; six modes
  // that all look rigid (translations along x, y, z, rotations about x and
  // y, and a second translation along x): only five are taken.
  std::vector<atom> co2 = {{6, 0, 0, 0}, {8, 0, 0, 1.16}, {8, 0, 0, -1.16}};
  std::vector<double> pos = positions_of(co2), m = masses_of(co2);
  std::vector<double> modes = {
      1, 0, 0, 1, 0,     0, 1, 0,    0, 0, 1, 0, 0,    1, 0, 0,     1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1,
      0, 0, 0, 0, -1.16, 0, 0, 1.16, 0, 0, 0, 0, 1.16, 0, 0, -1.16, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0,
  };
  std::vector<bool> rigid = rigid_modes(pos, m, modes);
  int taken = 0;
  for (bool r : rigid)
    taken += r;
  EXPECT_EQ(taken, 5);
  std::vector<double> f = rigid_fractions(pos, m, modes);
  for (double x : f)
    EXPECT_NEAR(x, 1, 1e-12);
}

// ---- Thermochemistry against the partition function -----------------------

// The partition functions, written out here with the constants typed again:
// ln q of one molecule at temperature T (K), the translational one in a
// volume v (m^3). E = R T^2 d ln q / dT at constant volume, Cv = dE/dT and
// S = R ln q + E / T (for the translation R (ln(q/N) + 1) + E / T at the
// molar volume) are taken by numerical differentiation.
namespace reference {

const double h = 6.62607015e-34, kB = 1.380649e-23, NA = 6.02214076e23;
const double c_cm = 2.99792458e10, u = 1.66053906660e-27, atm = 101325.0;
const double hartree_J = 4.3597447222071e-18, cal = 4.184, R = kB * NA;

struct molecule {
  double mass; // u
  bool linear, one_atom;
  double moments[3]; // u Angstrom^2
  int sigma;
  int multiplicity;
  std::vector<double> frequencies; // real ones, cm^-1
};

double theta_rot(double moment) {
  double I = moment * u * 1e-20;
  return h * h / (8 * pi * pi * I * kB);
}

double ln_q_trans(const molecule& m, double T, double v) {
  return 1.5 * std::log(2 * pi * m.mass * u * kB * T / (h * h)) + std::log(v);
}
double ln_q_rot(const molecule& m, double T) {
  if (m.one_atom)
    return 0;
  if (m.linear)
    return std::log(T / (m.sigma * theta_rot(m.moments[2])));
  double prod = theta_rot(m.moments[0]) * theta_rot(m.moments[1]) * theta_rot(m.moments[2]);
  return std::log(std::sqrt(pi) / m.sigma * std::sqrt(T * T * T / prod));
}
double ln_q_vib(const molecule& m, double T) {
  double s = 0;
  for (double nu : m.frequencies) {
    double x = h * c_cm * nu / (kB * T);
    s += -x / 2 - std::log(1 - std::exp(-x));
  }
  return s;
}
double ln_q_elec(const molecule& m, double) { return std::log(double(m.multiplicity)); }

struct part {
  double E, Cv, S;
};

template <class F> part from_ln_q(F ln_q, double T) {
  auto energy = [&](double t) {
    double dt = 1e-4 * t;
    return R * t * t * (ln_q(t + dt) - ln_q(t - dt)) / (2 * dt);
  };
  double E = energy(T);
  double dT = 1e-3 * T;
  double Cv = (energy(T + dT) - energy(T - dT)) / (2 * dT);
  double S = R * ln_q(T) + E / T;
  return {E, Cv, S};
}

struct result {
  part trans, rot, vib, elec;
  double zpe, E, H, G; // J/mol
};

result thermo(const molecule& m, double T, double p_atm) {
  double v = kB * T / (p_atm * atm); // the volume of one molecule
  result r;
  r.trans = from_ln_q([&](double t) { return ln_q_trans(m, t, v); }, T);
  r.trans.S += R; // ln(q/N) + 1 with q taken in the volume of one molecule
  r.rot = from_ln_q([&](double t) { return ln_q_rot(m, t); }, T);
  r.vib = from_ln_q([&](double t) { return ln_q_vib(m, t); }, T);
  r.elec = from_ln_q([&](double t) { return ln_q_elec(m, t); }, T);
  r.zpe = 0;
  for (double nu : m.frequencies)
    r.zpe += NA * h * c_cm * nu / 2;
  r.E = r.trans.E + r.rot.E + r.vib.E + r.elec.E;
  r.H = r.E + R * T;
  r.G = r.H - T * (r.trans.S + r.rot.S + r.vib.S + r.elec.S);
  return r;
}

} // namespace reference

struct thermo_case {
  const char* molecule;
  std::vector<atom> atoms;
  std::vector<double> frequencies; // as a file gives them; imaginary ones negative
  int32_t multiplicity;
  reference::molecule expected; // moments in closed form, the symmetry number by hand
  rotor_kind rotor;
};

std::vector<thermo_case> thermo_cases() {
  const double mH = 1.00782503224, mC = 12.0, mO = 15.99491461957, mN = 14.00307400443;
  std::vector<thermo_case> out;
  {
    double r = 0.9572, half = 104.52 / 2 * pi / 180, s = r * std::sin(half), c = r * std::cos(half);
    double M = mO + 2 * mH, zc = -2 * mH * c / M;
    double Iz = 2 * mH * s * s, Iy = mO * zc * zc + 2 * mH * (c + zc) * (c + zc);
    out.push_back({"water",
                   {{8, 0, 0, 0}, {1, 0, s, -c}, {1, 0, -s, -c}},
                   {1648.5, 3832.2, 3942.5},
                   1,
                   {M,
                    false,
                    false,
                    {std::min(Iz, Iy), std::max(Iz, Iy), Iy + Iz},
                    2,
                    1,
                    {1648.5, 3832.2, 3942.5}},
                   rotor_kind::asymmetric_top});
  }
  {
    double r = 1.1600, I = 2 * mO * r * r;
    std::vector<double> nu = {667.4, 667.4, 1388.2, 2349.1};
    out.push_back({"carbon dioxide",
                   {{6, 0, 0, 0}, {8, 0, 0, r}, {8, 0, 0, -r}},
                   nu,
                   1,
                   {mC + 2 * mO, true, false, {0, I, I}, 2, 1, nu},
                   rotor_kind::linear});
  }
  {
    double r = 1.087, a = r / std::sqrt(3.0), I = 8.0 / 3 * mH * r * r;
    std::vector<double> nu = {1306, 1306, 1306, 1534, 1534, 2917, 3019, 3019, 3019};
    out.push_back({"methane",
                   {{6, 0, 0, 0}, {1, a, a, a}, {1, -a, -a, a}, {1, -a, a, -a}, {1, a, -a, -a}},
                   nu,
                   1,
                   {mC + 4 * mH, false, false, {I, I, I}, 12, 1, nu},
                   rotor_kind::spherical_top});
  }
  {
    // C at the origin, O along +z, the hydrogens at 121.8 degrees from the C=O bond.
    double rco = 1.205, rch = 1.101, ang = (180 - 121.8) * pi / 180;
    double ya = rch * std::sin(ang), zb = rch * std::cos(ang);
    double M = mC + mO + 2 * mH, zc = (mO * rco - 2 * mH * zb) / M;
    double Iz = 2 * mH * ya * ya;
    double Iy = mC * zc * zc + mO * (rco - zc) * (rco - zc) + 2 * mH * (zb + zc) * (zb + zc);
    std::vector<double> nu = {1167, 1249, 1500, 1746, 2783, 2843};
    double lo = std::min(Iz, Iy), hi = std::max(Iz, Iy);
    out.push_back({"formaldehyde",
                   {{6, 0, 0, 0}, {8, 0, 0, rco}, {1, 0, ya, -zb}, {1, 0, -ya, -zb}},
                   nu,
                   1,
                   {M, false, false, {lo, hi, Iz + Iy}, 2, 1, nu},
                   rotor_kind::asymmetric_top});
  }
  {
    // Planar ammonia, the top of the inversion barrier: one imaginary mode,
    // left out; a triplet here, for the electronic part.
    double r = 0.995;
    std::vector<double> nu = {-880.3, 1602.4, 1602.4, 3350.1, 3550.7, 3550.7};
    std::vector<double> real(nu.begin() + 1, nu.end());
    out.push_back({"planar ammonia",
                   join({{{7, 0, 0, 0}}, ring(1, 3, r, 0)}),
                   nu,
                   3,
                   {mN + 3 * mH,
                    false,
                    false,
                    {1.5 * mH * r * r, 1.5 * mH * r * r, 3 * mH * r * r},
                    6,
                    3,
                    real},
                   rotor_kind::oblate_top});
  }
  return out;
}

TEST(GasThermochemistry, AgainstThePartitionFunction) {
  struct condition {
    double temperature, pressure;
  } conditions[] = {{298.15, 1.0}, {523.4, 0.2}};
  const double per_hartree = reference::hartree_J * reference::NA; // J/mol
  for (const thermo_case& c : thermo_cases())
    for (const condition& at : conditions) {
      SCOPED_TRACE(std::string(c.molecule) + " at " + std::to_string(at.temperature) + " K");
      thermochemistry_request request;
      request.temperature = at.temperature;
      request.pressure = at.pressure;
      request.multiplicity = c.multiplicity;
      gas_thermochemistry g = gas_thermochemistry_of(positions_of(c.atoms), numbers_of(c.atoms),
                                                     c.frequencies, {}, request);
      ASSERT_FALSE(g.degenerate);
      EXPECT_EQ(g.symmetry_number, c.expected.sigma);
      EXPECT_EQ(g.rotor, c.rotor);
      EXPECT_NEAR(g.molecular_mass, c.expected.mass, 1e-9);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(g.inertia.moments[k], c.expected.moments[k], 1e-9);
      EXPECT_EQ(g.vibrations, c.expected.frequencies);
      EXPECT_EQ(g.imaginary_count, c.frequencies.size() - c.expected.frequencies.size());

      reference::result want = reference::thermo(c.expected, at.temperature, at.pressure);
      const thermochemistry& got = g.result;
      EXPECT_NEAR(got.zero_point_energy / per_hartree, want.zpe / per_hartree, 1e-6);
      EXPECT_NEAR(got.thermal_energy / per_hartree, want.E / per_hartree, 1e-6);
      EXPECT_NEAR(got.enthalpy / per_hartree, want.H / per_hartree, 1e-6);
      EXPECT_NEAR(got.gibbs_energy / per_hartree, want.G / per_hartree, 1e-6);
      const double per_cal = reference::cal;
      struct pair {
        const char* what;
        thermal_part got;
        reference::part want;
      } parts[] = {{"translational", got.translational, want.trans},
                   {"rotational", got.rotational, want.rot},
                   {"vibrational", got.vibrational, want.vib},
                   {"electronic", got.electronic, want.elec}};
      for (const pair& p : parts) {
        EXPECT_NEAR(p.got.entropy / per_cal, p.want.S / per_cal, 1e-3) << p.what;
        EXPECT_NEAR(p.got.heat_capacity / per_cal, p.want.Cv / per_cal, 1e-3) << p.what;
        EXPECT_NEAR(p.got.energy / per_hartree, p.want.E / per_hartree, 1e-6) << p.what;
      }
      EXPECT_NEAR(got.total.entropy,
                  got.translational.entropy + got.rotational.entropy + got.vibrational.entropy +
                      got.electronic.entropy,
                  1e-9);
    }
}

TEST(GasThermochemistry, SolidsCountTheVibrationsAlone) {
  std::vector<atom> atoms = {{11, 0, 0, 0}, {17, 2.8, 0, 0}};
  thermochemistry_request request;
  request.solid = true;
  gas_thermochemistry g =
      gas_thermochemistry_of(positions_of(atoms), numbers_of(atoms), {180, 260}, {}, request);
  const thermochemistry& t = g.result;
  EXPECT_EQ(t.translational.entropy, 0);
  EXPECT_EQ(t.rotational.entropy, 0);
  EXPECT_EQ(t.electronic.entropy, 0);
  reference::molecule m{0, false, true, {0, 0, 0}, 1, 1, {180, 260}};
  reference::result want = reference::thermo(m, 298.15, 1);
  EXPECT_NEAR(t.vibrational.entropy / 4.184, want.vib.S / 4.184, 1e-3);
  EXPECT_NEAR(t.enthalpy, t.thermal_energy, 1e-9); // no p V term in a solid
  EXPECT_NEAR(t.gibbs_energy, t.thermal_energy - 298.15 * want.vib.S, 1e-2);
}

TEST(GasThermochemistry, DegenerateGeometriesAreReported) {
  thermochemistry_request request;
  std::vector<atom> stacked = {{1, 1, 1, 1}, {1, 1, 1, 1}, {8, 1, 1, 1.001}};
  EXPECT_TRUE(
      gas_thermochemistry_of(positions_of(stacked), numbers_of(stacked), {1000}, {}, request)
          .degenerate);
  EXPECT_TRUE(gas_thermochemistry_of({}, {}, {}, {}, request).degenerate);
  std::vector<atom> dummy = {{0, 0, 0, 0}};
  EXPECT_TRUE(
      gas_thermochemistry_of(positions_of(dummy), numbers_of(dummy), {}, {}, request).degenerate);
  const double nan = std::nan(""), inf = HUGE_VAL;
  for (double bad : {nan, inf, -inf}) {
    std::vector<atom> w = {{8, 0, 0, 0.1173}, {1, 0, 0.7572, bad}, {1, 0, -0.7572, -0.4692}};
    EXPECT_TRUE(
        gas_thermochemistry_of(positions_of(w), numbers_of(w), {1000}, {}, request).degenerate);
    EXPECT_EQ(
        point_group_name(find_point_group(positions_of(w), numbers_of(w), masses_of(w), 0.01)),
        "C1");
  }
  // Frequencies and vectors that are not numbers are no vibrations and no
  // rigid motions.
  std::vector<atom> w = {{8, 0, 0, 0.1173}, {1, 0, 0.7572, -0.4692}, {1, 0, -0.7572, -0.4692}};
  std::vector<double> modes(18, 0.1);
  modes[4] = nan;
  gas_thermochemistry odd =
      gas_thermochemistry_of(positions_of(w), numbers_of(w), {nan, inf}, modes, request);
  EXPECT_FALSE(odd.degenerate);
  EXPECT_TRUE(odd.vibrations.empty());
  EXPECT_EQ(odd.uses[0], mode_use::zero_frequency); // its vector holds a NaN too
  EXPECT_EQ(odd.uses[1], mode_use::rigid_motion);   // a translation, at an infinite frequency
  EXPECT_EQ(rigid_fractions(positions_of(w), masses_of(w), modes)[0], 0.0);
  std::vector<atom> one = {{18, 0, 0, 0}};
  gas_thermochemistry argon =
      gas_thermochemistry_of(positions_of(one), numbers_of(one), {}, {}, request);
  EXPECT_FALSE(argon.degenerate);
  EXPECT_EQ(argon.rotor, rotor_kind::atom);
  EXPECT_EQ(argon.result.rotational.entropy, 0);
}

TEST(GasThermochemistry, ModesSortedOut) {
  // Water with all nine modes, as OpenMolcas lists them: three translations,
  // three rotations (one of them at -900 cm^-1, as at a geometry that is not
  // a stationary point), and the three vibrations; a zero frequency and an
  // imaginary vibration besides.
  std::vector<atom> w = {{8, 0, 0, 0.1173}, {1, 0, 0.7572, -0.4692}, {1, 0, -0.7572, -0.4692}};
  std::vector<double> pos = positions_of(w), m = masses_of(w);
  double M = m[0] + m[1] + m[2], zc = (m[0] * 0.1173 - 2 * m[1] * 0.4692) / M;
  std::vector<double> modes, freqs;
  auto add = [&](double nu, std::vector<double> v) {
    freqs.push_back(nu);
    modes.insert(modes.end(), v.begin(), v.end());
  };
  std::vector<double> turn(9, 0.0); // about x through the centre of mass
  for (int i = 0; i < 3; ++i) {
    turn[3 * i + 1] = -(pos[3 * i + 2] - zc);
    turn[3 * i + 2] = pos[3 * i + 1];
  }
  add(-900, turn);
  for (int k = 0; k < 3; ++k) {
    std::vector<double> t(9, 0.0);
    t[k] = t[3 + k] = t[6 + k] = 1;
    add(k == 1 ? 0.0 : 3.5 * (k + 1), t);
  }
  add(1648.5, {0, 0, -0.07, 0, 0.43, 0.56, 0, -0.43, 0.56});  // bend (centre of mass fixed)
  add(-120.0, {0, 0.07, 0, 0, -0.56, 0.43, 0, -0.56, -0.43}); // an imaginary vibration
  thermochemistry_request request;
  gas_thermochemistry g = gas_thermochemistry_of(pos, numbers_of(w), freqs, modes, request);
  ASSERT_EQ(g.uses.size(), 6u);
  EXPECT_EQ(g.uses[0], mode_use::rigid_motion);
  EXPECT_EQ(g.uses[1], mode_use::rigid_motion);
  EXPECT_EQ(g.uses[2], mode_use::rigid_motion); // its zero frequency does not matter
  EXPECT_EQ(g.uses[3], mode_use::rigid_motion);
  EXPECT_EQ(g.uses[4], mode_use::vibration);
  EXPECT_EQ(g.uses[5], mode_use::imaginary);
  EXPECT_EQ(g.vibrations, std::vector<double>{1648.5});
  EXPECT_EQ(g.rigid_motion_count, 4);
  EXPECT_EQ(g.imaginary_count, 1);
  // Without the vectors, only the signs and zeros are known.
  gas_thermochemistry bare = gas_thermochemistry_of(pos, numbers_of(w), freqs, {}, request);
  EXPECT_EQ(bare.imaginary_count, 2);
  EXPECT_EQ(bare.zero_frequency_count, 1);
  EXPECT_EQ(bare.vibrations, (std::vector<double>{3.5, 10.5, 1648.5}));
}

TEST(GasThermochemistry, FixedAtoms) {
  // Three atoms, the last not moved by any of two modes.
  std::vector<double> modes = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(fixed_atom_count(modes, 3), 1);
  EXPECT_EQ(fixed_atom_count({}, 3), 0);
}

TEST(GasThermochemistry, SymmetryNumberGivenWins) {
  std::vector<atom> w = {{8, 0, 0, 0.1173}, {1, 0, 0.7572, -0.4692}, {1, 0, -0.7572, -0.4692}};
  thermochemistry_request request;
  request.symmetry_number = 1;
  gas_thermochemistry one =
      gas_thermochemistry_of(positions_of(w), numbers_of(w), {1648.5}, {}, request);
  request.symmetry_number = 0;
  gas_thermochemistry two =
      gas_thermochemistry_of(positions_of(w), numbers_of(w), {1648.5}, {}, request);
  EXPECT_EQ(one.symmetry_number, 1);
  EXPECT_EQ(two.symmetry_number, 2);
  EXPECT_NEAR(one.result.rotational.entropy - two.result.rotational.entropy,
              reference::R * std::log(2.0), 1e-9);
}

// ---- Thermochemistry against Gaussian's own ------------------------------

// Molecules as real Gaussian 09 and 16 frequency jobs printed them (the
// readers' test data): the standard orientation, the frequencies, and the
// thermochemistry summary. Gaussian rounds to the digits shown, and its
// constants are older than CODATA 2018 by parts in 10^7 and 10^8.
struct gaussian_case {
  const char* job;
  std::vector<atom> atoms;
  std::vector<double> frequencies;
  int32_t multiplicity;
  double temperature, pressure;
  int32_t symmetry_number_given; // 0: found from the geometry
  double tolerance;
  const char* group; // ours at that tolerance
  int32_t symmetry_number;
  double molecular_mass;
  double zero_point_kcal;
  double corrections[4];             // zero-point, E, H, G: Hartree
  double totals[3];                  // E (kcal/mol), Cv, S (cal/(mol K))
  double entropies[4];               // electronic, translational, rotational, vibrational
  double rotational_temperatures[3]; // as printed: the largest first; one for a linear molecule
  double rotational_constants[3];
};

std::vector<gaussian_case> gaussian_cases() {
  return {
      {"water, B3LYP (Gaussian 09 D.01)",
       {{8, 0.0, 0.0, 0.120823}, {1, 0.0, 0.761688, -0.483292}, {1, 0.0, -0.761688, -0.483292}},
       {1694.8284, 3644.5363, 3778.6962},
       1,
       298.15,
       1.0,
       0,
       0.01,
       "C2V",
       2,
       18.01056,
       13.03492,
       {0.020772, 0.023607, 0.024551, 0.003093},
       {14.814, 5.999, 45.162},
       {0.000, 34.608, 10.549, 0.005},
       {37.12617, 20.74054, 13.30673},
       {773.58478, 432.16330, 277.26766}},
      {"methane (Gaussian 16 B.01)",
       {{6, 0.0, 0.0, 0.0},
        {1, 0.631339, 0.631339, 0.631339},
        {1, -0.631339, -0.631339, 0.631339},
        {1, -0.631339, 0.631339, -0.631339},
        {1, 0.631339, -0.631339, -0.631339}},
       {1373.5436, 1373.5436, 1373.5436, 1593.3084, 1593.3084, 3051.3248, 3160.9657, 3160.9657,
        3160.9657},
       1,
       298.15,
       1.0,
       0,
       0.01,
       "TD",
       12,
       16.03130,
       28.36480,
       {0.045202, 0.048066, 0.049010, 0.027878},
       {30.162, 6.417, 44.476},
       {0.000, 34.261, 10.139, 0.076},
       {7.54726, 7.54726, 7.54726},
       {157.25935, 157.25935, 157.25935}},
      {"hydrogen cyanide, singlet (Gaussian 09 D.01)",
       {{6, 0.0, 0.0, -0.506397}, {7, 0.0, 0.0, 0.66016}, {1, 0.0, 0.0, -1.582739}},
       {738.9845, 738.9845, 2134.877, 3400.5651},
       1,
       298.15,
       1.0,
       0,
       0.01,
       "C*V",
       1,
       27.01090,
       10.02617,
       {0.015978, 0.018534, 0.019479, -0.003418},
       {11.631, 6.488, 48.189},
       {0.000, 35.816, 11.846, 0.527},
       {2.08853, 0, 0},
       {43.518053, 0, 0}},
      {"hydrogen cyanide, triplet, one imaginary mode (Gaussian 09 D.01)",
       {{6, 0.0, 0.0, -0.587021}, {7, 0.0, 0.0, 0.740828}, {1, 0.0, 0.0, -1.663671}},
       {-1327.0114, 658.0951, 1495.8968, 3362.4566},
       3,
       298.15,
       1.0,
       0,
       0.01,
       "C*V",
       1,
       27.01090,
       7.88616,
       {0.012567, 0.015064, 0.016008, -0.008062},
       {9.453, 5.956, 50.660},
       {2.183, 35.816, 12.288, 0.372},
       {1.67171, 0, 0},
       {34.832857, 0, 0}},
      {"allene (Gaussian 09 D.01)",
       {{6, 0.0, 0.0, 1.314179},
        {1, 0.0, 0.933149, 1.886367},
        {1, 0.0, -0.933149, 1.886367},
        {6, 0.0, 0.0, 0.0},
        {6, 0.0, 0.0, -1.314179},
        {1, -0.933149, 0.0, -1.886367},
        {1, 0.933149, 0.0, -1.886367}},
       {367.0845, 367.0845, 825.708, 825.708, 867.7508, 1006.9126, 1006.9126, 1091.0853, 1417.8645,
        1471.1467, 2017.6145, 3061.9725, 3065.8859, 3136.1497, 3136.1497},
       1,
       298.15,
       1.0,
       0,
       0.01,
       "D2D",
       4,
       40.03130,
       33.83086,
       {0.053913, 0.057745, 0.058689, 0.031071},
       {36.236, 12.027, 58.128},
       {0.000, 36.989, 18.143, 2.995},
       {6.90944, 0.42145, 0.42145},
       {143.96949, 8.78162, 8.78162}},
      {"aluminium atom, doublet, 298.15 K (Gaussian 09 D.01)",
       {{13, 0.0, 0.0, 0.0}},
       {},
       2,
       298.15,
       1.0,
       0,
       0.01,
       "OH",
       1,
       26.98154,
       0,
       {0.000000, 0.001416, 0.002360, -0.015310},
       {0.889, 2.981, 37.191},
       {1.377, 35.813, 0.000, 0.000},
       {0, 0, 0},
       {0, 0, 0}},
      {"aluminium atom, doublet, 400 K (Gaussian 09 D.01)",
       {{13, 0.0, 0.0, 0.0}},
       {},
       2,
       400.0,
       1.0,
       0,
       0.01,
       "OH",
       1,
       26.98154,
       0,
       {0.000000, 0.001900, 0.003167, -0.021471},
       {1.192, 2.981, 38.651},
       {1.377, 37.273, 0.000, 0.000},
       {0, 0, 0},
       {0, 0, 0}},
      {"copper cyanide, nearly linear (Gaussian 09 D.01), at Gaussian's tight tolerance",
       {{29, 0.0, 0.778386, 0.0}, {6, 0.002939, -1.105753, 0.0}, {7, -0.002519, -2.276954, 0.0}},
       {262.1911, 394.1067, 2238.1007},
       1,
       298.15,
       1.0,
       0,
       0.001,
       "CS",
       1,
       88.93267,
       4.13775,
       {0.006594, 0.010211, 0.011156, -0.014797},
       {6.408, 9.191, 54.622},
       {0.000, 39.368, 12.622, 2.632},
       // Its smallest moment, 0.00064 u bohr^2, rests on the last digit of
       // the coordinates: not compared.
       {0, 0.19367, 0.19367},
       {0, 4.03546, 4.03545}},
      {"benzene, run without symmetry: symmetry number 1 given (Gaussian 16 A.03)",
       {{6, -0.347635, -1.344283, 1e-06},
        {6, 0.990447, -0.973144, 6e-06},
        {6, 1.338042, 0.371078, 2e-06},
        {6, 0.347571, 1.344299, 1e-06},
        {6, -0.990401, 0.97319, 0.0},
        {6, -1.338024, -0.371141, -4e-06},
        {1, -0.618403, -2.391648, -5e-06},
        {1, 1.762015, -1.731416, -1.3e-05},
        {1, 2.380461, 0.660308, -1.9e-05},
        {1, 0.618479, 2.391628, -7e-06},
        {1, -1.762068, 1.731362, 5e-06},
        {1, -2.380482, -0.660234, 2e-06}},
       {413.5004,  413.9281,  620.1868,  620.8187,  695.9032,  733.5717,  881.2289,  884.2077,
        1012.0113, 1013.8222, 1021.5723, 1032.8428, 1044.2328, 1073.522,  1073.9346, 1167.0031,
        1200.9637, 1202.7464, 1325.6671, 1383.3909, 1526.2759, 1527.0806, 1668.9296, 1669.7453,
        3198.1403, 3207.6502, 3208.0524, 3222.7012, 3223.144,  3232.5073},
       1,
       298.15,
       1.0,
       1,
       0.01,
       "D6H",
       1,
       78.04695,
       63.61492,
       {0.101377, 0.105736, 0.106680, 0.073938},
       {66.350, 16.934, 68.912},
       {0.000, 38.979, 25.627, 4.305},
       {0.27607, 0.27605, 0.13803},
       {5.75236, 5.75200, 2.87609}},
      {"divinylbenzene, B3LYP (Gaussian 16 A.03)",
       {{6, 0.269445, 1.410118, 0.0},    {6, -1.064785, 0.920662, -0.0},
        {6, -1.325389, -0.457058, -0.0}, {6, -0.269445, -1.410118, 0.0},
        {6, 1.064785, -0.920662, 0.0},   {1, -1.90447, 1.627522, -0.0},
        {1, -2.364759, -0.813041, -0.0}, {1, 1.90447, -1.627522, 0.0},
        {6, -0.603688, -2.86996, -0.0},  {6, 0.269445, -3.89207, -0.0},
        {1, 1.355175, -3.742314, -0.0},  {1, -1.681859, -3.090152, -0.0},
        {1, -0.074247, -4.933029, -0.0}, {6, 0.603688, 2.86996, -0.0},
        {1, 1.681859, 3.090152, -0.0},   {6, -0.269445, 3.89207, -0.0},
        {1, -1.355175, 3.742314, -0.0},  {1, 0.074247, 4.933029, -0.0},
        {6, 1.325389, 0.457058, -0.0},   {1, 2.364759, 0.813041, -0.0}},
       {53.1981,   84.7415,   149.4005,  179.3403,  263.3734,  298.4125,  407.576,   424.1455,
        467.7542,  486.7028,  578.5256,  656.3315,  673.6048,  706.3769,  735.1513,  810.2004,
        862.7014,  895.2722,  897.2895,  980.397,   980.505,   1019.6139, 1038.1332, 1073.4696,
        1101.5128, 1106.0043, 1106.1583, 1109.9487, 1204.94,   1262.9307, 1284.8921, 1296.1971,
        1351.4086, 1398.7635, 1420.6926, 1426.7905, 1515.0584, 1565.6748, 1575.3215, 1641.3151,
        1691.3872, 1740.0942, 1814.4584, 1815.3382, 3396.4292, 3397.1474, 3437.7395, 3437.7857,
        3447.2135, 3450.7344, 3467.089,  3470.0274, 3548.3199, 3548.332},
       1,
       298.15,
       1.0,
       0,
       0.01,
       "C2H",
       2,
       130.07825,
       111.15195,
       {0.177132, 0.186016, 0.186960, 0.143352},
       {116.727, 33.556, 91.781},
       {0.000, 40.502, 28.143, 23.136},
       {0.22204, 0.03287, 0.02863},
       {4.62664, 0.68491, 0.59659}},
  };
}

TEST(GasThermochemistry, AgainstGaussianLogs) {
  for (const gaussian_case& c : gaussian_cases()) {
    SCOPED_TRACE(c.job);
    thermochemistry_request request;
    request.temperature = c.temperature;
    request.pressure = c.pressure;
    request.multiplicity = c.multiplicity;
    request.symmetry_number = c.symmetry_number_given;
    request.tolerance = c.tolerance;
    gas_thermochemistry g = gas_thermochemistry_of(positions_of(c.atoms), numbers_of(c.atoms),
                                                   c.frequencies, {}, request);
    ASSERT_FALSE(g.degenerate);
    EXPECT_EQ(point_group_name(g.group), c.group);
    EXPECT_EQ(g.symmetry_number, c.symmetry_number);
    EXPECT_NEAR(g.molecular_mass, c.molecular_mass, 5e-6);
    const thermochemistry& t = g.result;
    EXPECT_NEAR(kcal_per_mol(t.zero_point_energy), c.zero_point_kcal, 6e-6);
    const double got[4] = {t.zero_point_energy, t.thermal_energy, t.enthalpy, t.gibbs_energy};
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(hartree_per_particle(got[k]), c.corrections[k], 6e-7) << k;
    EXPECT_NEAR(kcal_per_mol(t.total.energy), c.totals[0], 6e-4);
    EXPECT_NEAR(cal_per_mol_kelvin(t.total.heat_capacity), c.totals[1], 6e-4);
    EXPECT_NEAR(cal_per_mol_kelvin(t.total.entropy), c.totals[2], 6e-4);
    const double parts[4] = {t.electronic.entropy, t.translational.entropy, t.rotational.entropy,
                             t.vibrational.entropy};
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(cal_per_mol_kelvin(parts[k]), c.entropies[k], 6e-4) << k;
    // Gaussian prints the temperatures of the moments from the smallest
    // moment on, one for a linear molecule (of its two equal moments). The
    // moments rest on coordinates printed to six decimals: agreement to a
    // few parts in 10^5, or to the last digit printed. A value of 0 is not
    // checked.
    auto near = [](double got, double want) {
      if (want != 0) {
        EXPECT_NEAR(got, want, std::max(2e-5 * want, 6e-6)); // 5 decimals printed
      }
    };
    if (g.rotor == rotor_kind::linear) {
      near(g.rotational_temperatures[1], c.rotational_temperatures[0]);
      near(g.rotational_constants[1], c.rotational_constants[0]);
    } else if (g.rotor != rotor_kind::atom) {
      for (int k = 0; k < 3; ++k) {
        near(g.rotational_temperatures[k], c.rotational_temperatures[k]);
        near(g.rotational_constants[k], c.rotational_constants[k]);
      }
    }
  }
}

TEST(ThermochemistrySummary, WaterFromItsGeometryAndFrequencies) {
  // The geometry, frequencies and energy of the Gaussian 09 water job above,
  // through the computation and the writer: the lines Gaussian printed, but
  // for a last digit that its older constants give.
  std::vector<int32_t> numbers = {8, 1, 1};
  std::vector<double> positions = {0, 0, 0.120823, 0, 0.761688, -0.483292, 0, -0.761688, -0.483292};
  thermochemistry_request request;
  gas_thermochemistry g =
      gas_thermochemistry_of(positions, numbers, {1694.8284, 3644.5363, 3778.6962}, {}, request);
  thermochemistry_summary s = summarise(g, numbers, request, true, -76.3681281356);
  channel out;
  write_isotopes(out, s);
  write_point_group(out, s);
  write_thermochemistry(out, s);
  for (const char* line : {
           " AtmWgt=  15.9949146   1.0078250   1.0078250",
           " Full point group                 C2V     NOp   4",
           " Largest Abelian subgroup         C2V     NOp   4",
           " Atom     1 has atomic number  8 and mass  15.99491",
           " Atom     3 has atomic number  1 and mass   1.00783",
           " Molecular mass:    18.01056 amu.",
           "     Eigenvalues --     2.33296   4.17606   6.50902",
           " This molecule is an asymmetric top.",
           " Rotational symmetry number  2.",
           " Zero-point vibrational energy      54538.1 (Joules/Mol)",
           "                                   13.03492 (Kcal/Mol)",
           // Gaussian's older h c / k gives 5436.69 for the third.
           " Vibrational temperatures:   2438.48  5243.67  5436.70",
           " Zero-point correction=                           0.020772 (Hartree/Particle)",
           " Thermal correction to Energy=                    0.023607",
           " Thermal correction to Enthalpy=                  0.024551",
           " Thermal correction to Gibbs Free Energy=         0.003093",
           " Sum of electronic and zero-point Energies=            -76.347356",
           " Sum of electronic and thermal Energies=               -76.344521",
           " Sum of electronic and thermal Enthalpies=             -76.343577",
           " Sum of electronic and thermal Free Energies=          -76.365035",
           " Total                   14.814              5.999             45.162",
           " Translational            0.889              2.981             34.608",
           " Rotational               0.889              2.981             10.549",
           " Vibrational             13.036              0.037              0.005",
       })
    EXPECT_NE(out.buf.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
}

} // namespace
