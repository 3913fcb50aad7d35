// The vibrational data: frequencies, normal modes, IR intensities.
#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"
#include "molden/reader.h"

// The factor from the atomic units of [INT] to km/mol.
constexpr double au2kmmol = 974.85541;

// Reads [FREQ], [FR-NORM-COORD] and [INT] into m, reports the mode count on
// the console and ends the orientation block of out with a line holding one
// blank.
void read_vibrations(molden_file& f, model& m, channel& con, channel& out);
