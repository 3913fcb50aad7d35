// What is refused before anything is written: files of one run that would
// write the same output or replace one another, and a console that is a
// Molden file itself (quorel c.molden >> c.molden).
#pragma once

#include "driver/options.h"

#include <string>

// The report when the files of the command line cannot all be converted
// as given, else empty; stream is where the report can go (2: standard
// error, 1: standard output when standard error is a Molden file, 0:
// nowhere).
std::string refuse_before_start(const cmdline& cl, int& stream);
// Ends the run when standard output or error is the Molden file path;
// stream is then where its report can go, as above.
void refuse_console_onto(const std::string& path, int& stream);
