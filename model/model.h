// The data shared by the reading and writing steps of one run.
#pragma once

#include <cstdint>
#include <vector>

// What the command line chose; the defaults give the plain layout.
struct options {
  bool compat = false;    // the layout that common Gaussian readers accept
  bool int_kmmol = false; // [INT] values are km/mol already, written unscaled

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
  int32_t nfreq = 0;           // lines of [FREQ]
  std::vector<double> freq;    // nfreq frequencies, file order
  std::vector<double> vibmode; // mode i (from 0) holds 3*natm values from i*3*natm
  std::vector<double> IR;      // nfreq intensities in km/mol
  double irmax = 0;            // the largest [INT] value as read; 0 without [INT]
  std::vector<double> rmass;   // nfreq reduced masses (AMU) from [RMASS] or [MASS]; empty
                               // when the file has none or the layout writes none

  options opt;
};
