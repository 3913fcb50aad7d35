// The Molden file as the run reads it: which file a name from the command
// line means, and whether it stayed the same file while it was read.
#pragma once

#include "molden/lines.h"

#include <string>

// The name as given when it names something; else without its trailing
// blanks, which a name pasted or typed often ends in (empty: no name).
std::string given_path(const std::string& arg);

// The file open in f as its reading begins: the file itself, its size and
// the time of its last change (os_read_stamp).
std::string input_stamp(const molden_file& f);
// Ends the run when the file open in f is no longer what stamp says, or
// its name names another file now: the output would mix two files, or
// hold one that is not there any more.
void check_unchanged(const molden_file& f, const std::string& stamp);
// After a failure: when the file open in f changed meanwhile, a line that
// says so is added to the report, whose cause it most likely is (a file
// still being written ends early).
void note_change(std::string& report, const molden_file& f, const std::string& stamp);
