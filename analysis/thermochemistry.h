// The thermochemistry of an ideal gas of rigid rotors and harmonic
// oscillators: the translational, rotational, vibrational and electronic
// parts of the thermal energy, the heat capacity at constant volume and the
// entropy, and from them the zero-point energy, the enthalpy and the Gibbs
// free energy. Each part is a function of its own.
//
// Units: J/mol for energies, J/(mol K) for heat capacities and entropies;
// temperatures in K, pressures in atm, masses in u, frequencies in cm^-1.
#pragma once

#include "analysis/inertia.h"

#include <cstdint>
#include <vector>

struct thermal_part {
  double energy = 0;        // E, J/mol
  double heat_capacity = 0; // Cv, J/(mol K)
  double entropy = 0;       // S, J/(mol K)
};

// An ideal gas of particles of mass (u) at temperature (K) and pressure (atm):
// q = (2 pi m k T / h^2)^(3/2) k T / P, E = 3/2 RT, Cv = 3/2 R,
// S = R (ln q + 5/2).
thermal_part translational_part(double mass, double temperature, double pressure);

// The rotational temperatures theta = h^2 / (8 pi^2 I k) in K of the three
// moments of inertia (u Angstrom^2); a zero moment gives 0.
void rotational_temperatures(const double moments[3], double theta[3]);
// The rotational constants h / (8 pi^2 I) in GHz; 0 for a zero moment.
void rotational_constants(const double moments[3], double ghz[3]);

// A rigid rotor: nothing for an atom; for a linear one, with theta the
// rotational temperature of its two equal moments, q = T / (sigma theta),
// E = RT, Cv = R, S = R (ln q + 1); for any other,
// q = sqrt(pi) / sigma (T^3 / (theta_a theta_b theta_c))^(1/2),
// E = 3/2 RT, Cv = 3/2 R, S = R (ln q + 3/2). theta as from
// rotational_temperatures; for a linear rotor the largest of them is used.
thermal_part rotational_part(rotor_kind kind, const double theta[3], int32_t symmetry_number,
                             double temperature);

// The vibrational temperatures h c nu / k (K) of frequencies in cm^-1.
double vibrational_temperature(double frequency);
// The zero-point energy sum(R theta / 2), J/mol, of the frequencies given.
double zero_point_energy(const std::vector<double>& frequencies);
// Harmonic oscillators counted from the bottom of the well (E includes the
// zero-point energy): with u = theta / T for each mode,
// E = R sum(theta (1/2 + 1 / (e^u - 1))), Cv = R sum(u^2 e^u / (e^u - 1)^2),
// S = R sum(u / (e^u - 1) - ln(1 - e^-u)). Only real, positive frequencies
// belong here: the caller leaves out imaginary modes and rigid motions.
thermal_part vibrational_part(const std::vector<double>& frequencies, double temperature);

// The ground state alone, with the degeneracy of its spin multiplicity:
// E = 0, Cv = 0, S = R ln(multiplicity).
thermal_part electronic_part(int32_t multiplicity);

struct thermochemistry_input {
  double temperature = 298.15; // K
  double pressure = 1.0;       // atm
  double mass = 0;             // u, the molecule's
  rotor_kind rotor = rotor_kind::atom;
  double moments[3] = {0, 0, 0}; // principal moments, u Angstrom^2
  int32_t symmetry_number = 1;
  int32_t multiplicity = 1;
  std::vector<double> frequencies; // cm^-1, the real vibrations only
  bool vibrations_only = false;    // a solid: no translation or rotation
};

struct thermochemistry {
  thermal_part translational, rotational, vibrational, electronic, total;
  double zero_point_energy = 0; // J/mol
  // The corrections to the electronic energy, J/mol: E = total.energy,
  // H = E + RT (E alone for vibrations only), G = H - T S.
  double thermal_energy = 0;
  double enthalpy = 0;
  double gibbs_energy = 0;
};

thermochemistry thermochemistry_of(const thermochemistry_input& input);

// J/mol as Hartree per particle, and as kcal/mol; J/(mol K) as cal/(mol K).
double hartree_per_particle(double joule_per_mol);
double kcal_per_mol(double joule_per_mol);
double cal_per_mol_kelvin(double joule_per_mol_kelvin);
