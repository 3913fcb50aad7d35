// The vibrational data: frequencies, normal modes, IR intensities.
#pragma once

#include "model/model.h"
#include "molden/reader.h"

#include <cstdint>

// The factor from the atomic units of [INT] to km/mol.
constexpr double au2kmmol = 974.85541;

// The count of displacements of nfreq modes of natm atoms; the run ends with
// a report when it is too large to hold.
int64_t mode_values(const molden_file& f, int32_t natm, int32_t nfreq);
// Counts the lines of [FREQ]: nfreq.
void count_modes(molden_file& f, model& m);
// Reads [FREQ], [FR-NORM-COORD] and [INT] into m. Gives 0 when the file has
// no [INT] section (every intensity is then zero), else 1.
int32_t read_modes(molden_file& f, model& m);
