// Physical constants and unit factors for what the program computes from a
// vibrational analysis (reduced masses, force constants, thermochemistry).
// Values of CODATA 2018 (the 2018 CODATA recommended values, as tabulated by
// NIST, physics.nist.gov/constants); "exact" marks the defining constants of
// the 2019 SI.
#pragma once

namespace constants {

constexpr double pi = 3.14159265358979323846;

// CODATA 2018, exact: speed of light in vacuum, m/s.
constexpr double speed_of_light = 299792458.0;
// CODATA 2018, exact: Planck constant, J s.
constexpr double planck = 6.62607015e-34;
// CODATA 2018, exact: Boltzmann constant, J/K.
constexpr double boltzmann = 1.380649e-23;
// CODATA 2018, exact: Avogadro constant, 1/mol.
constexpr double avogadro = 6.02214076e23;
// CODATA 2018, exact: molar gas constant R = N_A k, J/(mol K).
constexpr double gas_constant = avogadro * boltzmann;
// CODATA 2018: Hartree energy, J (relative uncertainty 1.9e-12).
constexpr double hartree = 4.3597447222071e-18;
// CODATA 2018: Bohr radius, m (relative uncertainty 1.5e-10).
constexpr double bohr_radius = 0.529177210903e-10;
// CODATA 2018: atomic mass constant (1 u), kg (relative uncertainty 3.0e-10).
constexpr double atomic_mass_unit = 1.66053906660e-27;
// Exact by definition: the standard atmosphere, Pa.
constexpr double atmosphere = 101325.0;
// Exact by definition: the thermochemical calorie, J.
constexpr double calorie = 4.184;

// Derived unit factors.
constexpr double angstrom = 1e-10;                          // m
constexpr double bohr_in_angstrom = bohr_radius / angstrom; // 0.529177210903
constexpr double hartree_per_mol = hartree * avogadro;      // J/mol of one Hartree
constexpr double hartree_in_kcal_per_mol = hartree_per_mol / (1000.0 * calorie);
constexpr double wavenumber_in_joule = planck * speed_of_light * 100.0;  // 1 cm^-1, J
constexpr double wavenumber_in_kelvin = wavenumber_in_joule / boltzmann; // 1 cm^-1 as h c / k
// A force constant k = 4 pi^2 c^2 nu^2 mu in mDyne/A (1 mDyne/A = 100 N/m),
// for nu in cm^-1 and mu in amu: k = force_constant_factor * mu * nu^2.
constexpr double force_constant_factor =
    4.0 * pi * pi * (speed_of_light * 100.0) * (speed_of_light * 100.0) * atomic_mass_unit / 100.0;

} // namespace constants
