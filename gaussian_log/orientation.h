// The geometry table of the output, written while the atoms are read.
#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"

#include <cstdint>
#include <string>

// Angstrom per Bohr.
constexpr double bohr_to_angstrom = 0.529177210903;

// The line holding one blank and the table heading ("Input orientation:"
// in the compatible layout, else "Standard orientation:").
void write_orientation_heading(channel& out, const options& opt);
// Atom k's row from x, y, z as read: in Bohr, converted to Angstrom, unless
// m.in_angstrom says so. When copy is given the row is appended to it as
// well, with its line and any field written as asterisks counted there.
void write_atom_row(channel& out, channel* copy, const model& m, int32_t k, int32_t atomic_number,
                    double x, double y, double z);
// The cell rows, the closing lines and the SCF line. rows holds the atom
// rows again for the second table of the compatible layout; lines_before,
// when given, the lines that go just before that table's heading (the
// point group). With --thermo and an electronic energy the SCF line holds it.
void write_orientation_closing(channel& out, const model& m, const channel& rows,
                               const channel* lines_before = nullptr);
