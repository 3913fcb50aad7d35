// The data shared by the reading and writing steps of one run.
#pragma once

#include <cstdint>
#include <vector>

// The unit of the [INT] values: decided per file, or as the option says.
enum class int_unit { automatic, atomic_units, km_per_mol };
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
  bool compat = false;                           // the layout that common Gaussian readers accept
  int_unit intensity_unit = int_unit::automatic; // the unit of [INT]

  bool hpmodes = false;     // the five-decimal blocks before the ordinary ones
  int32_t charge = 0;       // on the charge line of the compatible layout
  int32_t multiplicity = 1; // on that line too
};

struct model {
  // Geometry.
  int32_t natm = 0;               // atom lines of [Atoms] (or [FR-COORD])
  std::vector<int32_t> atmeleidx; // atomic number of atom k at index k-1
  int32_t ifrcoord = 0;           // 1: the geometry is read from [FR-COORD]
  int32_t iangs = 0;              // 1: the coordinates are in Angstrom, else Bohr
  int32_t ipbc = 0;               // 1 when the file has a [Cell] section
  double cellv1[3] = {0, 0, 0};
  double cellv2[3] = {0, 0, 0};
  double cellv3[3] = {0, 0, 0};

  // Vibrations.
  int32_t nfreq = 0;                   // lines of [FREQ]
  std::vector<double> freq;            // nfreq frequencies, file order
  std::vector<double> vibmode;         // mode i (from 0) holds 3*natm values from i*3*natm
  std::vector<double> IR;              // nfreq intensities in km/mol
  double irmax = 0;                    // the largest [INT] value as read; 0 without [INT]
  std::vector<double> rmass;           // nfreq reduced masses (AMU) from [RMASS] or [MASS]; empty
                                       // when the file has none or the layout writes none
  bool rmass_from_modes = false;       // rmass is computed from the modes (--compat)
  std::vector<double> force_constants; // nfreq force constants (mDyne/A); empty: zeros
  mode_vectors vectors = mode_vectors::not_examined;

  // How [INT] was read.
  int_unit unit_used = int_unit::automatic; // au or km/mol once [INT] is read
  unit_evidence unit_reason = unit_evidence::none;
  const char* writer = nullptr;               // the program whose layout the file has
  int_unit writer_unit = int_unit::automatic; // the unit that program writes

  options opt;
};
