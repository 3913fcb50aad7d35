// The data shared by the reading and writing steps of one run.
#pragma once

#include <cstdint>
#include <vector>

// The unit of the values of [INT].
enum class intensity_unit {
  au,         // atomic units, multiplied by au_to_km_per_mol
  km_per_mol, // written as read
};

// What the command line chose; the defaults give the plain layout.
struct options {
  bool compat = false; // the layout that common Gaussian readers accept
  intensity_unit int_unit = intensity_unit::au;

  bool hpmodes = false;     // the five-decimal blocks before the ordinary ones
  int32_t charge = 0;       // on the charge line of the compatible layout
  int32_t multiplicity = 1; // on that line too
};

struct model {
  // Geometry.
  int32_t atom_count = 0;              // atom lines of [Atoms] (or [FR-COORD])
  std::vector<int32_t> atomic_numbers; // atomic number of atom k at index k-1
  bool from_fr_coord = false;          // the geometry is read from [FR-COORD]
  bool in_angstrom = false;            // the coordinates are in Angstrom, else Bohr
  bool has_cell = false;               // the file has a [Cell] section
  double cell[3][3] = {};              // the three cell vectors, each x, y, z

  // Vibrations.
  int32_t mode_count = 0;             // lines of [FREQ]
  std::vector<double> frequencies;    // mode_count frequencies, file order
  std::vector<double> displacements;  // mode i (from 0) holds 3*atom_count values from
                                      // i*3*atom_count
  std::vector<double> intensities;    // mode_count intensities in km/mol
  double largest_int_value = 0;       // the largest [INT] value as read; 0 without [INT]
  std::vector<double> reduced_masses; // mode_count reduced masses (AMU) from [RMASS] or
                                      // [MASS]; empty when the file has none or the layout
                                      // writes none

  options opt;
};
