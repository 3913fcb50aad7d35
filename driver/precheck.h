// What is refused before anything is written: files of one run that would
// write the same output or replace one another, and a console that is a
// Molden file itself (quorel c.molden >> c.molden).
#pragma once

#include "driver/options.h"

#include <string>

// Refuses the run (run_error) when the files of the command line cannot
// all be converted as given.
void refuse_before_start(const cmdline& cl);
// Ends the run when standard output or error is the Molden file path. The
// report then goes to the other stream, or nowhere when both are the file.
void refuse_console_onto(const std::string& path);
