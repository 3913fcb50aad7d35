// The geometry: atom count, atomic numbers, coordinates and the cell.
#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"
#include "molden/reader.h"

// Counts the atom lines (natm), creates atmeleidx and reads [Cell].
void read_geometry_counts(molden_file& f, model& m);
// Reads each atom and writes the orientation block as it goes.
void read_atoms(molden_file& f, model& m, channel& out);
