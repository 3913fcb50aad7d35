// The blocks that a frequency job with thermochemistry adds to the output:
// the program's version line, the isotopes of the atoms, the point group,
// the SCF energy when one is given, and the thermochemistry summary itself,
// in Gaussian 16's layout.
#pragma once

#include "gaussian_log/fields.h"
#include "model/thermochemistry.h"

// " Gaussian 16, Revision A.03," near the top of the file.
void write_program_version(channel& out);
// "Isotopes and Nuclear Properties:" with the IAtWgt=, AtmWgt= and AtZNuc=
// rows, ten atoms a block, ended by " Leave Link  101".
void write_isotopes(channel& out, const thermochemistry_summary& s);
// " Full point group" and " Largest Abelian subgroup".
void write_point_group(channel& out, const thermochemistry_summary& s);
// The SCF line with an electronic energy (Hartree) written to twelve
// significant digits, as Gaussian writes it; compat selects the layout.
void write_scf_energy(channel& out, bool compat, double energy);
// From the " - Thermochemistry -" banner to the last line of the file.
void write_thermochemistry(channel& out, const thermochemistry_summary& s);
