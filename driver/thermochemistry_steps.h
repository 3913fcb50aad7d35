// The steps that --thermo adds to a run: the geometry read ahead of the
// orientation block, the isotopes and point group lines, and the summary
// at the end with what the console says about it.
#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"
#include "molden/lines.h"

// Reads the atoms once before the orientation block is written: their
// positions in Angstrom into m.positions (and their atomic numbers). No
// atoms, or all of them on one point, is refused: there is nothing to
// compute.
void read_positions(molden_file& f, model& m);
// The isotopes block of the compatible layout, from the atoms read ahead.
void write_isotopes_of(channel& out, const model& m);
// The point group lines, for the place before the standard orientation.
channel point_group_lines(const model& m);
// Computes the thermochemistry from the geometry and the modes, writes the
// summary and the last line, and adds the notes on what was left out and
// assumed to m.notes.
void write_thermochemistry_of(channel& out, model& m);
