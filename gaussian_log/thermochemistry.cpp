#include "gaussian_log/thermochemistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The rows of one ten-atom block of the isotopes table.
//   Atom         1           2           3
//  IAtWgt=          16           1           1
//  AtmWgt=  15.9949146   1.0078250   1.0078250
//  AtZNuc=   8.0000000   1.0000000   1.0000000
// "  Atom", I10, then I12 for each further atom; the labels A8, then I12 or
// F12.7 for each atom.
void write_isotope_block(channel& out, const thermochemistry_summary& s, size_t first,
                         size_t last) {
  put_a(out, "  Atom");
  for (size_t i = first; i < last; ++i)
    put_i(out, i == first ? 10 : 12, static_cast<int64_t>(i + 1));
  end_line(out);
  put_a(out, " IAtWgt=");
  for (size_t i = first; i < last; ++i)
    put_i(out, 12, s.mass_numbers[i]);
  end_line(out);
  put_a(out, " AtmWgt=");
  for (size_t i = first; i < last; ++i)
    put_f(out, 12, 7, s.masses[i]);
  end_line(out);
  put_a(out, " AtZNuc=");
  for (size_t i = first; i < last; ++i)
    put_f(out, 12, 7, s.atomic_numbers[i]);
  end_line(out);
}

const char* rotor_words(rotor_kind kind) {
  switch (kind) {
  case rotor_kind::spherical_top:
    return " This molecule is a spherical top.";
  case rotor_kind::linear: // as Gaussian calls a linear molecule
  case rotor_kind::prolate_top:
    return " This molecule is a prolate symmetric top.";
  case rotor_kind::oblate_top:
    return " This molecule is an oblate symmetric top.";
  case rotor_kind::asymmetric_top:
  case rotor_kind::atom:
    break;
  }
  return " This molecule is an asymmetric top.";
}

//  Principal axes and moments of inertia in atomic units:
//                            1         2         3
//      Eigenvalues --     2.33296   4.17606   6.50902
//            X            0.00000   0.00000   1.00000
//            Y            1.00000   0.00000   0.00000
//            Z            0.00000   1.00000   0.00000
//  This molecule is an asymmetric top.
//  Rotational symmetry number  2.
//  Rotational temperatures (Kelvin)     37.12617    20.74054    13.30673
//  Rotational constants (GHZ):         773.58478   432.16330   277.26766
// 18X, 3I10; "     Eigenvalues --  ", 3F10.5; "           X         ", 3F10.5;
// " Rotational symmetry number", I3, "."; the temperatures after a 34-column
// label and the constants after 34 columns, 3F12.5. A linear molecule has
// one of each, of its two equal moments:
//  Rotational temperature (Kelvin)      2.08853
//  Rotational constant (GHZ):          43.518053
// " Rotational temperature (Kelvin) ", F12.5; " Rotational constant (GHZ):", 7X,
// F12.6.
void write_rotor(channel& out, const thermochemistry_summary& s) {
  write_free(out, "Principal axes and moments of inertia in atomic units:");
  write_fields(out, "18X, 3I10", {1, 2, 3});
  write_fields(out, "\"     Eigenvalues --  \", 3F10.5",
               {s.moments[0], s.moments[1], s.moments[2]});
  const char* rows[3] = {"           X         ", "           Y         ", "           Z         "};
  for (int i = 0; i < 3; ++i) {
    put_a(out, rows[i]);
    for (int k = 0; k < 3; ++k)
      put_f(out, 10, 5, s.axes[k][i]);
    end_line(out);
  }
  write_fields(out, "A", {rotor_words(s.rotor)});
  write_fields(out, "\" Rotational symmetry number\", I3, \".\"", {s.symmetry_number});
  if (s.rotor == rotor_kind::linear) {
    // The temperature and constant of the two equal moments (the larger two).
    write_fields(out, "\" Rotational temperature (Kelvin) \", F12.5",
                 {s.rotational_temperatures[2]});
    write_fields(out, "\" Rotational constant (GHZ):\", 7X, F12.6", {s.rotational_constants[2]});
    return;
  }
  write_fields(
      out, "\" Rotational temperatures (Kelvin) \", 3F12.5",
      {s.rotational_temperatures[0], s.rotational_temperatures[1], s.rotational_temperatures[2]});
  write_fields(out, "\" Rotational constants (GHZ):\", 6X, 3F12.5",
               {s.rotational_constants[0], s.rotational_constants[1], s.rotational_constants[2]});
}

//  Vibrational temperatures:   2438.48  5243.67  5436.69
//           (Kelvin)
// Five values a line, F9.2, after 27 columns: the label on the first line,
// "          (Kelvin)" and nine blanks on the second (the word alone when no
// value is left for it), blanks on the rest.
void write_vibrational_temperatures(channel& out, const std::vector<double>& theta) {
  put_a(out, " Vibrational temperatures: ");
  size_t i = 0;
  for (; i < theta.size() && i < 5; ++i)
    put_f(out, 9, 2, theta[i]);
  end_line(out);
  put_a(out, "          (Kelvin)");
  if (i < theta.size())
    put_x(out, 9);
  for (size_t n = 0; i < theta.size() && n < 5; ++i, ++n)
    put_f(out, 9, 2, theta[i]);
  end_line(out);
  while (i < theta.size()) {
    put_x(out, 27);
    for (size_t n = 0; i < theta.size() && n < 5; ++i, ++n)
      put_f(out, 9, 2, theta[i]);
    end_line(out);
  }
}

// A row of the E (Thermal) / CV / S table: the label in 21 columns, then
// F10.3, F19.3, F19.3.
//  Translational            0.889              2.981             34.608
void write_table_row(channel& out, const char* label, const thermal_row& r) {
  std::string padded = label;
  padded.resize(21, ' ');
  put_a(out, padded);
  put_f(out, 10, 3, r.energy);
  put_f(out, 19, 3, r.heat_capacity);
  put_f(out, 19, 3, r.entropy);
  end_line(out);
}

} // namespace

//  Gaussian 16, Revision A.03,
void write_program_version(channel& out) { write_free(out, "Gaussian 16, Revision A.03,"); }

//                     Isotopes and Nuclear Properties:
//  (Nuclear quadrupole moments (NQMom) in fm**2, nuclear magnetic moments (NMagM)
//   in nuclear magnetons)
//
//   Atom         1           2           3
//  ...
//  Leave Link  101
// An empty line before each block of ten atoms.
void write_isotopes(channel& out, const thermochemistry_summary& s) {
  write_fields(out, "A", {"                    Isotopes and Nuclear Properties:"});
  write_fields(out, "A",
               {" (Nuclear quadrupole moments (NQMom) in fm**2, nuclear magnetic moments (NMagM)"});
  write_fields(out, "A", {"  in nuclear magnetons)"});
  size_t atoms = s.atomic_numbers.size();
  for (size_t first = 0; first < atoms; first += 10) {
    end_line(out);
    write_isotope_block(out, s, first, std::min(atoms, first + 10));
  }
  write_free(out, "Leave Link  101");
}

//  Full point group                 C2V     NOp   4
//  Largest Abelian subgroup         C2V     NOp   4
// The label in 34 columns, the group in 8, "NOp", I4.
void write_point_group(channel& out, const thermochemistry_summary& s) {
  auto line = [&](const char* label, const std::string& group, int32_t count) {
    std::string text = label;
    text.resize(34, ' ');
    text += group;
    text.resize(std::max<size_t>(text.size(), 42), ' ');
    put_a(out, text);
    put_a(out, "NOp");
    put_i(out, 4, count);
    end_line(out);
  };
  line(" Full point group", s.point_group, s.operation_count);
  line(" Largest Abelian subgroup", s.abelian_subgroup, s.abelian_operation_count);
}

//  SCF Done:  E(RHF) =  -76.3681281356     A.U. after    1 cycles
//  SCF Done:      -76.368128136
// Twelve significant digits (eleven decimals below 1 in size); the plain
// layout keeps its F20.9.
void write_scf_energy(channel& out, bool compat, double energy) {
  if (!compat) {
    write_fields(out, "A, F20.9", {" SCF Done:", energy});
    return;
  }
  double size = std::fabs(energy);
  int whole = size < 1 ? 1 : static_cast<int>(std::floor(std::log10(size))) + 1;
  int decimals = std::max(0, 12 - whole);
  put_a(out, " SCF Done:  E(RHF) =  ");
  put_f(out, whole + decimals + 2, decimals, energy);
  put_a(out, "     A.U. after    1 cycles");
  end_line(out);
}

//
//  -------------------
//  - Thermochemistry -
//  -------------------
//  Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.
//  Atom     1 has atomic number  8 and mass  15.99491
//  Molecular mass:    18.01056 amu.
//  (the rotor lines)
//  Zero-point vibrational energy      54538.1 (Joules/Mol)
//                                    13.03492 (Kcal/Mol)
//  Vibrational temperatures:   2438.48  5243.67  5436.69
//           (Kelvin)
//
//  Zero-point correction=                           0.020772 (Hartree/Particle)
//  Thermal correction to Energy=                    0.023607
//  Thermal correction to Enthalpy=                  0.024551
//  Thermal correction to Gibbs Free Energy=         0.003093
//  Sum of electronic and zero-point Energies=            -76.347356
//  Sum of electronic and thermal Energies=               -76.344521
//  Sum of electronic and thermal Enthalpies=             -76.343577
//  Sum of electronic and thermal Free Energies=          -76.365035
//
//                      E (Thermal)             CV                S
//                       KCal/Mol        Cal/Mol-Kelvin    Cal/Mol-Kelvin
//  Total                   14.814              5.999             45.162
//  Electronic               0.000              0.000              0.000
//  Translational            0.889              2.981             34.608
//  Rotational               0.889              2.981             10.549
//  Vibrational             13.036              0.037              0.005
//
//  Normal termination of Gaussian
// " Atom", I6, " has atomic number", I3, " and mass", F10.5; " Molecular
// mass:", F12.5, " amu."; "    1 imaginary frequencies ignored." as I5
// and its text; " Zero-point vibrational energy", F13.1, then 30X, F13.5; the
// corrections and sums as in the summary without thermochemistry.
void write_thermochemistry(channel& out, const thermochemistry_summary& s) {
  write_free(out);
  write_free(out, "-------------------");
  write_free(out, "- Thermochemistry -");
  write_free(out, "-------------------");
  write_fields(out, "\" Temperature\", F10.3, \" Kelvin.  Pressure\", F10.5, \" Atm.\"",
               {s.temperature, s.pressure});
  for (size_t i = 0; i < s.atomic_numbers.size(); ++i)
    write_fields(out, "\" Atom\", I6, \" has atomic number\", I3, \" and mass\", F10.5",
                 {static_cast<int>(i + 1), s.atomic_numbers[i], s.masses[i]});
  write_fields(out, "\" Molecular mass:\", F12.5, \" amu.\"", {s.molecular_mass});
  if (s.has_rotor)
    write_rotor(out, s);
  if (s.imaginary_count > 0)
    write_fields(out, "I5, \" imaginary frequencies ignored.\"", {s.imaginary_count});
  write_fields(out, "\" Zero-point vibrational energy\", F13.1, \" (Joules/Mol)\"",
               {s.zero_point_energy});
  write_fields(out, "30X, F13.5, \" (Kcal/Mol)\"", {s.zero_point_energy_kcal});
  write_vibrational_temperatures(out, s.vibrational_temperatures);
  write_free(out);
  write_fields(out,
               "\" Zero-point correction=                           \", F8.6, \" "
               "(Hartree/Particle)\"",
               {s.zero_point_correction});
  write_fields(out, "\" Thermal correction to Energy=                    \", F8.6",
               {s.thermal_energy_correction});
  write_fields(out, "\" Thermal correction to Enthalpy=                  \", F8.6",
               {s.enthalpy_correction});
  write_fields(out, "\" Thermal correction to Gibbs Free Energy=       \", F10.6",
               {s.gibbs_correction});
  const double e = s.electronic_energy;
  write_fields(out, "\" Sum of electronic and zero-point Energies=  \", F20.6",
               {e + s.zero_point_correction});
  write_fields(out, "\" Sum of electronic and thermal Energies=     \", F20.6",
               {e + s.thermal_energy_correction});
  write_fields(out, "\" Sum of electronic and thermal Enthalpies=   \", F20.6",
               {e + s.enthalpy_correction});
  write_fields(out, "\" Sum of electronic and thermal Free Energies=\", F20.6",
               {e + s.gibbs_correction});
  write_free(out);
  write_fields(out, "A", {"                     E (Thermal)             CV                S"});
  write_fields(out, "A",
               {"                      KCal/Mol        Cal/Mol-Kelvin    Cal/Mol-Kelvin"});
  write_table_row(out, " Total", s.total);
  write_table_row(out, " Electronic", s.electronic);
  write_table_row(out, " Translational", s.translational);
  write_table_row(out, " Rotational", s.rotational);
  write_table_row(out, " Vibrational", s.vibrational);
  write_fields(out, "/, A", {" Normal termination of Gaussian"});
}
