// The whole thermochemistry of one molecule from what a vibrational analysis
// gives: the geometry, the atoms' elements and the modes. The masses are
// those of the most abundant isotopes; the point group and the rotational
// symmetry number come from the geometry; translations and rotations among
// the modes, imaginary modes and zero frequencies are left out of the
// vibrational part.
#pragma once

#include "analysis/inertia.h"
#include "analysis/symmetry.h"
#include "analysis/thermochemistry.h"

#include <cstdint>
#include <vector>

struct thermochemistry_request {
  double temperature = 298.15; // K
  double pressure = 1.0;       // atm
  int32_t multiplicity = 1;
  int32_t symmetry_number = 0; // 0: from the point group
  bool solid = false;          // the file has a cell: the vibrational part only
  double tolerance = 0.01;     // Angstrom, for the point group and for linearity
};

// zero_frequency also holds a frequency that is not a finite number.
enum class mode_use { vibration, imaginary, rigid_motion, zero_frequency };

struct gas_thermochemistry {
  // Why the rest is empty: no atom with a mass, a coordinate that is not a
  // finite number, or more than one atom all within the tolerance of one
  // point, which has no axes to speak of.
  bool degenerate = false;
  std::vector<double> masses; // each atom's, u
  double molecular_mass = 0;  // u
  principal_inertia inertia;  // moments in u Angstrom^2
  rotor_kind rotor = rotor_kind::atom;
  point_group group;
  int32_t symmetry_number = 1;
  double rotational_temperatures[3] = {0, 0, 0}; // K, one for each moment; 0 for a zero moment
  double rotational_constants[3] = {0, 0, 0};    // GHz, likewise
  std::vector<mode_use> uses;                    // one for each mode of the file
  std::vector<double> vibrations;                // the frequencies used, cm^-1, file order
  int32_t imaginary_count = 0;
  int32_t rigid_motion_count = 0;
  int32_t zero_frequency_count = 0;
  int32_t fixed_atom_count = 0; // atoms that no mode moves: a partial Hessian
  thermochemistry result;
};

// positions: x, y, z of each atom, Angstrom; frequencies: one a mode, cm^-1,
// imaginary ones negative; displacements: Cartesian, 3 values an atom, mode
// k from 3 * atoms * k (empty: no mode is taken for a rigid motion).
gas_thermochemistry gas_thermochemistry_of(const std::vector<double>& positions,
                                           const std::vector<int32_t>& atomic_numbers,
                                           const std::vector<double>& frequencies,
                                           const std::vector<double>& displacements,
                                           const thermochemistry_request& request);

// The atoms whose displacements are zero in every mode.
int32_t fixed_atom_count(const std::vector<double>& displacements, size_t atoms);
