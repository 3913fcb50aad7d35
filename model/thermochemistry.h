// The thermochemistry of the molecule, as the output states it: the values
// computed from the geometry and the modes, in the units the output prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class rotor_kind { atom, linear, spherical_top, prolate_top, oblate_top, asymmetric_top };

// One row of the E (Thermal) / CV / S table.
struct thermal_row {
  double energy = 0;        // kcal/mol
  double heat_capacity = 0; // cal/(mol K)
  double entropy = 0;       // cal/(mol K)
};

struct thermochemistry_summary {
  double temperature = 298.15; // K
  double pressure = 1.0;       // atm

  // Each atom's isotope: atomic number, mass number, mass (u).
  std::vector<int32_t> atomic_numbers;
  std::vector<int32_t> mass_numbers;
  std::vector<double> masses;
  double molecular_mass = 0; // u

  std::string point_group;      // "C2V", "D*H", ...
  int32_t operation_count = 1;  // of the point group
  std::string abelian_subgroup; // the largest Abelian one
  int32_t abelian_operation_count = 1;

  // The rigid rotor; without one (a single atom, or a solid), none of the
  // rotational lines is written.
  bool has_rotor = false;
  rotor_kind rotor = rotor_kind::atom;
  double moments[3] = {0, 0, 0};                         // principal moments, u bohr^2, ascending
  double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // axes[k]: x, y, z of moment k's axis
  int32_t symmetry_number = 1;
  double rotational_temperatures[3] = {0, 0, 0}; // K, of moments[k]; 0 for a zero moment
  double rotational_constants[3] = {0, 0, 0};    // GHz, likewise

  int32_t imaginary_count = 0;                  // modes left out as imaginary
  double zero_point_energy = 0;                 // J/mol
  double zero_point_energy_kcal = 0;            // kcal/mol
  std::vector<double> vibrational_temperatures; // K, the modes counted

  // Hartree per particle.
  double zero_point_correction = 0;
  double thermal_energy_correction = 0;
  double enthalpy_correction = 0;
  double gibbs_correction = 0;
  bool has_electronic_energy = false;
  double electronic_energy = 0; // Hartree, as given; 0 without one

  thermal_row total, electronic, translational, rotational, vibrational;
};
