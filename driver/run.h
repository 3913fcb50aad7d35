// The steps of a run that the main routine calls in order.
#pragma once

#include "driver/options.h"
#include "gaussian_log/fields.h"
#include "model/model.h"
#include "molden/reader.h"

#include <string>

// The console: standard output, written at every line end.
channel console_channel();

// Prints the usage, the version, or the command-line error; gives the exit
// status, or -1 when the run goes on.
int handle_cmdline(const cmdline& cl, channel& con);

// The banner, the version line and a line holding one blank.
void write_banner(channel& con);
// The Molden path: the argument, or asked for until an existing file is
// named. typed tells which.
std::string obtain_path(channel& con, const std::string& arg, bool& typed);
// The lines that open the output file.
void write_opening_lines(channel& out, const options& opt);
// Reads the whole Molden file and writes everything after the opening
// lines.
void convert(molden_file& f, model& m, channel& con, channel& out);
// Where the output went.
void write_completion(channel& con, const std::string& log_path);
// Waits for ENTER; the end of input does as well.
void wait_enter(channel& con);
