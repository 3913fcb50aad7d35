// The vibrational data: frequencies, normal modes, IR intensities.
#pragma once

#include "model/model.h"
#include "molden/lines.h"

#include <cstdint>

// The factor from the atomic units of [INT] to km/mol.
constexpr double au_to_km_per_mol = 974.85541;
// The largest [INT] value that can be atomic units. The strongest IR bands
// of molecules are some hundreds to a few thousand km/mol (polar stretches
// such as C=O or C-F a few hundred, the strongest bands of ionic or highly
// fluorinated molecules a few thousand); 10 au is 9,749 km/mol, above all of
// them. A file in km/mol, on the other hand, nearly always has a band above
// 10 km/mol. So a larger value says that the file is most likely in km/mol.
constexpr double au_int_limit = 10;

// The count of displacements of mode_count modes of atom_count atoms; the
// run ends with a report when it is too large to hold.
int64_t mode_values(const molden_file& f, int32_t atom_count, int32_t mode_count);
// Counts the lines of [FREQ]: mode_count.
void count_modes(molden_file& f, model& m);
// Reads [FREQ], [FR-NORM-COORD] and [INT] into m, the [INT] values as
// they stand (settle_int_unit scales them), and the largest of them into
// m.largest_int_value. Gives false when the file has no [INT] section
// (every intensity is then zero).
bool read_modes(molden_file& f, model& m);
// Reads the reduced masses of [RMASS], or else of [MASS], into
// m.reduced_masses: the first value of each of mode_count lines; a further
// value before the next section ends the run with a report. False when the
// file has neither section (m.reduced_masses is then empty).
bool read_reduced_masses(molden_file& f, model& m);
// True when [INT] is read in atomic units and holds a value above
// au_int_limit: the file likely gives km/mol.
bool int_unit_doubtful(const model& m);
// True when --int-unit=km/mol was given for a file laid out as a program
// writes it that writes atomic units: its values are some 975 times too
// small for km/mol.
bool int_unit_implausible(const model& m);
