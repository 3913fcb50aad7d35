// The thermochemistry blocks, byte for byte: each summary holds the values
// that a real Gaussian 09 or 16 job printed, and the writer must give back
// the lines of that job.
#include "gaussian_log/thermochemistry.h"

#include "analysis/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins whole lines into the bytes expected in a channel's buf, with a carriage return and line
// feed after each line, the last one included. A test can therefore list lines as they look on the
// page, and a missing final line end still fails the comparison.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines)
    out += l + "\r\n";
  return out;
}

// A complete summary that several tests copy and then alter, so a change to a number here also
// reaches the tests that start from it. It sets no temperature, pressure or imaginary_count. The
// 298.150 Kelvin and 1.00000 Atm expected below come from defaults, and so does the absence of a
// line on imaginary frequencies.
thermochemistry_summary water() {
  thermochemistry_summary s;
  s.atomic_numbers = {8, 1, 1};
  s.mass_numbers = {16, 1, 1};
  // The masses carry more digits than either block prints: 15.99491461957 appears as 15.99491 in
  // the atom lines and as 15.9949146 in the AtmWgt row.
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
  // The first index is the axis and the second is x, y or z, while the printed table has one axis
  // per column. Axis 0 is {0, 1, 0}, so the 1.00000 of column 1 stands in row Y. The three unit
  // vectors differ, and a transposed table would put the ones in other places and fail.
  const double axes[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      s.axes[k][i] = axes[k][i];
  s.symmetry_number = 2;
  // Temperatures and constants follow the order of the moments and fall as the moments rise:
  // 37.12617 / 20.74054 and 4.17606 / 2.33296 are both 1.790.
  const double theta[3] = {37.12617, 20.74054, 13.30673};
  const double ghz[3] = {773.58478, 432.16330, 277.26766};
  for (int k = 0; k < 3; ++k) {
    s.rotational_temperatures[k] = theta[k];
    s.rotational_constants[k] = ghz[k];
  }
  // The same energy in two units, held in two fields: 54538.1 J/mol divided by 4184 is 13.03492
  // kcal/mol. A test that changes one must change the other to stay consistent.
  s.zero_point_energy = 54538.1;
  s.zero_point_energy_kcal = 13.03492;
  s.vibrational_temperatures = {2438.48, 5243.67, 5436.69};
  s.zero_point_correction = 0.020772;
  s.thermal_energy_correction = 0.023607;
  // In hartree, the enthalpy correction exceeds the thermal one by kT, 0.000944 at 298.15 K. The
  // Gibbs correction is lower again by T times the total entropy: 45.162 cal/(mol K) gives
  // 0.021458, and 0.024551 - 0.021458 = 0.003093.
  s.enthalpy_correction = 0.024551;
  s.gibbs_correction = 0.003093;
  s.has_electronic_energy = true;
  // The four sums have no fields of their own in this summary. Each expected sum is this energy
  // plus one correction, as in -76.3681281356 + 0.020772 = -76.347356.
  s.electronic_energy = -76.3681281356;
  // Each triple holds energy, heat capacity and entropy, in the order of the table's columns. Here
  // the parts add up to the total exactly: 0.889 + 0.889 + 13.036 = 14.814.
  s.total = {14.814, 5.999, 45.162};
  s.electronic = {0, 0, 0};
  s.translational = {0.889, 2.981, 34.608};
  s.rotational = {0.889, 2.981, 10.549};
  s.vibrational = {13.036, 0.037, 0.005};
  return s;
}

// The first line is a single space, not an empty line. The comparison is of bytes, so the two are
// not interchangeable.
const std::vector<std::string> banner = {" ", " -------------------", " - Thermochemistry -",
                                         " -------------------"};

// Puts the banner before the lines and the closing pair after them: a truly empty line, then the
// termination line. The argument is taken by value, so the insertions work on a copy of the
// caller's list.
std::vector<std::string> with_banner(std::vector<std::string> lines) {
  lines.insert(lines.begin(), banner.begin(), banner.end());
  lines.push_back("");
  lines.push_back(" Normal termination of Gaussian");
  return lines;
}

// Stands between the energy sums and the rows of contributions. It is kept apart because the
// whole-block tests share it, and its first line is again a single space.
const std::vector<std::string> table_head = {
    " ", "                     E (Thermal)             CV                S",
    "                      KCal/Mol        Cal/Mol-Kelvin    Cal/Mol-Kelvin"};

// Appends the parts in the order given, which lets a test splice table_head between its own two
// groups of lines.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ThermochemistryWriter, WaterAsGaussianWroteIt) {
  channel out;
  write_thermochemistry(out, water());
  // The whole buffer is compared, so an extra line, a lost trailing space or a shifted column
  // fails, and so does anything written after the termination line.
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
  // These two are state that the channel keeps beside its text, so a matching buf alone would not
  // show them.
  EXPECT_FALSE(out.open);
  EXPECT_EQ(out.overflow_count, 0);
}

// Starts from water() and replaces what differs. The point group, its operation counts and the
// symmetry labels stay those of water, which does no harm here because the block under test prints
// none of them.
TEST(ThermochemistryWriter, LinearWithAnImaginaryMode) {
  // Hydrogen cyanide, triplet, at a saddle point.
  thermochemistry_summary s = water();
  s.atomic_numbers = {6, 7, 1};
  s.mass_numbers = {12, 14, 1};
  s.masses = {12, 14.00307400443, 1.00782503224};
  s.molecular_mass = 27.01089903667;
  // The linear kind changes three things in the text: the molecule is called a prolate symmetric
  // top, the two rotational headings turn singular, and each of them has one value.
  s.rotor = rotor_kind::linear;
  s.moments[0] = 0;
  s.moments[1] = 51.81146;
  s.moments[2] = 51.81146;
  const double axes[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      s.axes[k][i] = axes[k][i];
  s.symmetry_number = 1;
  // The axis along the molecule has a zero moment, and its temperature and constant are held as 0
  // and left out of the text. The other two are equal and printed once. The single constant has
  // six decimals, 34.832857, where the three of water have five each.
  s.rotational_temperatures[0] = 0;
  s.rotational_temperatures[1] = s.rotational_temperatures[2] = 1.67171;
  s.rotational_constants[0] = 0;
  s.rotational_constants[1] = s.rotational_constants[2] = 34.832857;
  // A linear molecule of three atoms has 3 * 3 - 5 = 4 vibrations. One is imaginary and only
  // counted, which leaves the three temperatures below. The count adds a line between the
  // rotational constant and the zero-point energy.
  s.imaginary_count = 1;
  s.zero_point_energy = 32995.7;
  s.zero_point_energy_kcal = 7.88616;
  s.vibrational_temperatures = {946.85, 2152.26, 4837.82};
  s.zero_point_correction = 0.012567;
  // Gaussian sums the unrounded corrections: values within the rounding of
  // those printed that give its sums.
  s.thermal_energy_correction = 0.0150636;
  // With the printed 0.016008 the sum would be -93.1377795 and round to -93.137779. With 0.0160076
  // it is -93.1377799 and rounds to the expected -93.137780. The writer must therefore add first
  // and round afterwards.
  s.enthalpy_correction = 0.0160076;
  s.gibbs_correction = -0.0080623;
  s.electronic_energy = -93.1537874991;
  // The total is its own field and not the sum of the printed parts: 0.889 + 0.592 + 7.971 is
  // 9.452, while the line expected has 9.453.
  s.total = {9.453, 5.956, 50.660};
  // A triplet has an electronic entropy of R ln 3, 1.987 * 1.0986 = 2.183 cal/(mol K), with no
  // energy or heat capacity.
  s.electronic = {0, 0, 2.183};
  s.translational = {0.889, 2.981, 35.816};
  // A linear rotor has two rotational degrees of freedom, so its heat capacity is R = 1.987 and
  // its energy RT = 0.592 kcal/mol, against 1.5 R = 2.981 and 0.889 for water.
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

// The smallest system. The vibrational heading, the (Kelvin) line and the zero rows for rotation
// and vibration are still expected, although there is nothing to list in them.
TEST(ThermochemistryWriter, OneAtomHasNoRotorLines) {
  // Built from a default summary and not from water(), so the fields left alone here must default
  // to zero or empty: the zero-point values, the vibrational temperatures and the rotational and
  // vibrational triples.
  thermochemistry_summary s;
  s.atomic_numbers = {13};
  s.mass_numbers = {27};
  s.masses = {26.98153853};
  s.molecular_mass = 26.98153853;
  // Drops the whole run of lines from the principal axes to the rotational constants. The
  // zero-point energy then follows the molecular mass directly.
  s.has_rotor = false;
  s.thermal_energy_correction = 0.001416;
  // Adding the printed 0.002360 would give -242.3263479 and the text -242.326348. The fuller value
  // gives -242.3263475, hence the -242.326347 expected.
  s.enthalpy_correction = 0.00236045; // printed 0.002360, summed unrounded
  s.gibbs_correction = -0.015310;
  s.has_electronic_energy = true;
  s.electronic_energy = -242.328707909;
  s.total = {0.889, 2.981, 37.191};
  // The entropy of a doublet, R ln 2 = 1.377 cal/(mol K).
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

// The three rows cover a part-filled second line (5 + 4), a third line (5 + 5 + 2) and a list that
// exactly fills the first line. In the last case the (Kelvin) line must still follow, without
// numbers.
TEST(ThermochemistryWriter, VibrationalTemperaturesFiveALine) {
  // Methane's nine and divinylbenzene's first twelve, as Gaussian wrapped them.
  struct row {
    std::vector<double> theta;
    // The (Kelvin) caption belongs to the second line whatever the count, and a third line has
    // blanks in its place.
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
    // A fresh copy for each row, with only the temperatures replaced. The other energies no longer
    // fit them, which does not matter because only the list itself is looked for.
    thermochemistry_summary s = water();
    s.vibrational_temperatures = r.theta;
    channel out;
    write_thermochemistry(out, s);
    std::string want = crlf(r.lines);
    // The search text runs on through the single-space line to the zero-point correction, so a
    // surplus line after the temperatures is caught as well as a wrong wrap.
    EXPECT_NE(out.buf.find(want + " \r\n Zero-point correction="), std::string::npos) << want;
  }
}

// Twelve atoms give one full block of ten columns and a second of two, which tests both the wrap
// and the numbering that goes on at 11.
TEST(ThermochemistryWriter, IsotopesTenAtomsABlock) {
  thermochemistry_summary s;
  for (int i = 0; i < 12; ++i) {
    // Carbon and hydrogen alternate, so neighbouring columns differ and a value put in the wrong
    // column shows.
    bool carbon = i % 2 == 0;
    s.atomic_numbers.push_back(carbon ? 6 : 1);
    s.mass_numbers.push_back(carbon ? 12 : 1);
    s.masses.push_back(carbon ? 12.0 : 1.00782503224);
  }
  channel out;
  write_isotopes(out, s);
  // Each mass fills a column twelve characters wide with seven decimals, so hydrogen takes one
  // more leading blank than carbon.
  std::string c = "  12.0000000", h = "   1.0078250";
  // String literals side by side without a comma form one line, and a comma added between them
  // would split a row in two. An empty line separates the blocks, but none stands before the
  // closing Leave Link line.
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
  // The line ends on both sides make each match a whole line, so a fourth column or trailing
  // blanks would fail. The three rows print the mass numbers as integers, then the masses and the
  // atomic numbers with seven decimals.
  for (const char* line : {"\r\n  Atom         1           2           3\r\n",
                           "\r\n IAtWgt=          16           1           1\r\n",
                           "\r\n AtmWgt=  15.9949146   1.0078250   1.0078250\r\n",
                           "\r\n AtZNuc=   8.0000000   1.0000000   1.0000000\r\n"})
    EXPECT_NE(three.buf.find(line), std::string::npos) << line;
}

TEST(ThermochemistryWriter, PointGroupAndVersion) {
  thermochemistry_summary s = water();
  channel out;
  write_point_group(out, s);
  // The group of a linear molecule with a centre of symmetry is infinite, and its label has a star
  // for the infinite axis. The count given with it is 8, the number of operations in its subgroup
  // D2H.
  s.point_group = "D*H";
  s.operation_count = 8;
  s.abelian_subgroup = "D2H";
  s.abelian_operation_count = 8;
  write_point_group(out, s);
  // Both calls wrote to the same channel, so this also checks that the second pair of lines is
  // appended to the first.
  EXPECT_EQ(out.buf, crlf({" Full point group                 C2V     NOp   4",
                           " Largest Abelian subgroup         C2V     NOp   4",
                           " Full point group                 D*H     NOp   8",
                           " Largest Abelian subgroup         D2H     NOp   8"}));
  // A new channel, because the one above already holds the point group lines and this comparison
  // is of the whole text. The comma before the line end is part of what is expected.
  channel version;
  write_program_version(version);
  EXPECT_EQ(version.buf, " Gaussian 16, Revision A.03,\r\n");
}

// The digits before the point decide how many follow it, so that there are twelve in all: 76
// leaves ten decimals, 242 nine and 2345 eight. The zero of -0.5 counts as a digit, which leaves
// eleven. Short values are filled with zeros, and longer ones are rounded.
TEST(ThermochemistryWriter, ScfEnergyToTwelveDigits) {
  struct row {
    double energy;
    // The line expected when the second argument of write_scf_energy is true, without its line
    // end.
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
    write_scf_energy(out, true, r.energy);
    EXPECT_EQ(out.buf, std::string(r.compat) + "\r\n");
  }
  channel plain;
  // With false, the line has no method label and a fixed nine decimals, so the same energy ends in
  // 136 and not in 1356.
  write_scf_energy(plain, false, -76.3681281356);
  EXPECT_EQ(plain.buf, " SCF Done:       -76.368128136\r\n");
}

TEST(ThermochemistrySummary, WaterFromItsGeometryAndFrequencies) {
  // The geometry, frequencies and energy of the Gaussian 09 water job above,
  // through the computation and the writer: the lines Gaussian printed, but
  // for a last digit that its older constants give.
  std::vector<int32_t> numbers = {8, 1, 1};
  // Three coordinates for each atom, in ångströms and in the order of numbers. The hydrogens alone
  // give the moment about z: 2 * 1.007825 * 0.761688^2 = 1.16942, which divided by 0.529177^2
  // gives the 4.17606 expected in atomic units.
  std::vector<double> positions = {0, 0, 0.120823, 0, 0.761688, -0.483292, 0, -0.761688, -0.483292};
  thermochemistry_request request;
  // The three frequencies are in cm^-1. Half their sum is 4559.03, and at 11.96266 J/mol for each
  // cm^-1 that gives the zero-point energy of 54538.1 expected below.
  gas_thermochemistry g =
      gas_thermochemistry_of(positions, numbers, {1694.8284, 3644.5363, 3778.6962}, {}, request);
  // The frequencies give no electronic energy, so it is passed in here. The four sums in the
  // expected lines depend on it.
  thermochemistry_summary s = summarise(g, numbers, request, true, -76.3681281356);
  channel out;
  write_isotopes(out, s);
  write_point_group(out, s);
  write_thermochemistry(out, s);
  // Each line is looked for by itself and must match from one line end to the next, but the order
  // of the lines is not checked. The axis rows and the rotational temperatures and constants are
  // not in the list, so a change in them would not fail here.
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
