// The data shared by the reading and writing steps of one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The unit of the values of [INT]: decided for each file, or as the option
// says.
enum class intensity_unit {
  automatic,  // from the file's layout or values (the default)
  au,         // atomic units, multiplied by au_to_km_per_mol
  km_per_mol, // written as read
};
// What decided the unit used.
enum class unit_evidence {
  none,          // the file has no [INT]
  option,        // --int-unit
  writer_layout, // the file is laid out as a program that writes that unit writes it
  values,        // a value too large for atomic units
  assumed,       // nothing: atomic units
};
// What a file's normal modes hold, told by which metric makes them
// orthogonal (worked out with --compat only).
enum class mode_vectors {
  not_examined,  // the plain layout, or no two modes to compare
  cartesian,     // orthogonal with the atoms' masses, clearly not without
  mass_weighted, // orthogonal without the masses, clearly not with: converted
  undecided,     // both metrics hold, or one holds and the other not clearly fails
  neither,       // orthogonal under neither
};

// What the command line chose; the defaults give the plain layout.
struct options {
  bool compat = false; // the layout that common Gaussian readers accept
  intensity_unit int_unit = intensity_unit::automatic;

  bool hpmodes = false;     // the five-decimal blocks before the ordinary ones
  int32_t charge = 0;       // on the charge line of the compatible layout
  int32_t multiplicity = 1; // on that line too

  // The thermochemistry, computed from the geometry and the modes.
  bool thermo = false;
  double temperature = 298.15; // K
  double pressure = 1.0;       // atm
  int32_t symmetry_number = 0; // 0: from the point group the geometry has
  bool has_energy = false;     // the electronic energy was given
  double energy = 0;           // Hartree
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
  int32_t mode_count = 0;                 // lines of [FREQ]
  std::vector<double> frequencies;        // mode_count frequencies, file order
  std::vector<double> displacements;      // mode i (from 0) holds 3*atom_count values from
                                          // i*3*atom_count
  std::vector<double> intensities;        // mode_count intensities in km/mol
  double largest_int_value = 0;           // the largest [INT] value as read; 0 without [INT]
  std::vector<double> reduced_masses;     // mode_count reduced masses (AMU) from [RMASS] or
                                          // [MASS]; empty when the file has none or the layout
                                          // writes none
  bool reduced_masses_from_modes = false; // computed from the modes (--compat)
  std::vector<double> force_constants;    // mode_count force constants (mDyne/A); empty: zeros
  mode_vectors vectors = mode_vectors::not_examined;

  // How [INT] was read.
  intensity_unit unit_used = intensity_unit::automatic; // au or km/mol once [INT] is read
  unit_evidence unit_reason = unit_evidence::none;
  const char* writer = nullptr;                           // the program whose layout the file has
  intensity_unit writer_unit = intensity_unit::automatic; // the unit that program writes

  // With --thermo: x, y, z of each atom in Angstrom, and what the output
  // says about the result on the console (each line without its line end).
  std::vector<double> positions;
  std::vector<std::string> notes;

  options opt;
};
