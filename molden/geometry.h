// The geometry: atom count, atomic numbers, coordinates and the cell.
#pragma once

#include "model/model.h"
#include "molden/lines.h"

#include <cstdint>

// Counts the atom lines (atom_count), sizes atomic_numbers and reads [Cell].
void read_geometry_counts(molden_file& f, model& m);
// Stands the file on the first atom line; sets in_angstrom from the label line.
void begin_atoms(molden_file& f, model& m);
// Reads atom k (from 1): its atomic number, also set in atomic_numbers, and its
// coordinates as they stand in the file.
void read_atom(molden_file& f, model& m, int32_t k, int32_t& atomic_number, double& x, double& y,
               double& z);
