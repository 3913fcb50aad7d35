// The conversion of one Molden file: the steps that read it and write the
// output, in the order of the output's blocks.
#pragma once

#include "driver/outfile.h"
#include "gaussian_log/fields.h"
#include "model/model.h"
#include "molden/lines.h"

#include <string>

// Opens the Molden file; a failure ends the run.
void open_input(molden_file& f, const std::string& path);
// The lines that open the output file.
void write_opening_lines(channel& out, const options& opt);
// Reads the whole Molden file and writes everything after the opening
// lines: the three steps below, with a progress line after the first.
void convert(molden_file& f, model& m, sink& con, sink& out);
// The geometry and the orientation block: each atom's row is written as
// soon as its line is read.
void convert_geometry(molden_file& f, model& m, sink& out);
// The vibrational data: the mode count and, without [INT], a note on the
// console; the line that ends the orientation block.
void convert_vibrations(molden_file& f, model& m, sink& con, sink& out);
// The frequency block and the trailer: the thermochemistry summary, with
// --thermo computed (its notes added to m).
void write_frequencies(model& m, sink& out);
