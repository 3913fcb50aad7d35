// Which program wrote a Molden file, told by its layout, and so the unit of
// its "[INT]" values.
#pragma once

#include "model/model.h"
#include "molden/lines.h"

#include <string>
#include <string_view>

// The lines of a file that show who wrote it, each as it stands (its first
// 201 characters, without its line end); empty where the file has no such
// line.
struct molden_layout {
  std::string first_line;        // the file's first line
  std::string second_line;       // and its second
  std::string atoms_label;       // the label line of [Atoms]
  std::string first_atom;        // the line after it
  std::string first_frequency;   // the line after the label of [FREQ]
  std::string first_mode_header; // the line after the label of [FR-NORM-COORD]
  std::string first_mode_values; // the line after that
};

// A program's layout, and the unit in which it writes [INT].
struct writer_mark {
  const char* writer;
  intensity_unit unit;
  bool (*fits)(const molden_layout&);
};

// Reads the lines of the layout; [Atoms] is looked for only when has_atoms
// (the geometry came from it), since a search that fails reads the whole
// file. The file may stand anywhere afterwards.
molden_layout read_layout(molden_file& f, bool has_atoms);
// The first writer whose marks the layout has, or nullptr.
const writer_mark* identify_writer(const molden_layout& layout);
// True when line is laid out in the fields of picture, a list of Fortran
// edit descriptors separated by commas: 'text' (the text exactly), nX
// (blanks), Aw (any w characters), Iw (an integer right-aligned in w
// columns) and Fw.d (a number with d decimals right-aligned in w columns),
// each with an optional repeat count (3F13.6). The line must end with the
// last field.
bool laid_out(std::string_view line, std::string_view picture);

// Decides the unit of [INT] (read as it stands into m.intensities by
// read_modes) and scales the values to km/mol: the option when one was
// given, else the writer's unit where its layout is known, else km/mol when
// a value is too large for atomic units, else atomic units. Sets
// m.unit_used, m.unit_reason and m.writer (the writer is looked for
// with an option too, for the warning on a file in atomic units converted
// with --int-unit=km/mol).
void settle_int_unit(molden_file& f, model& m);
