// The geometry: atom count, atomic numbers, coordinates and the cell.
#pragma once

#include "model/model.h"
#include "molden/lines.h"

#include <cstdint>

// Counts the atom lines (natm), creates atmeleidx and reads [Cell].
void read_geometry_counts(molden_file& f, model& m);
// Stands the file on the first atom line; sets iangs from the label line.
void begin_atoms(molden_file& f, model& m);
// Reads atom k (from 1): its atomic number, also set in atmeleidx, and its
// coordinates as they stand in the file.
void read_atom(molden_file& f, model& m, int32_t k, int32_t& iele, double& x, double& y, double& z);
