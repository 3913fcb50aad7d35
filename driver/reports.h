// What the run reports: a refusal, on the stream it names, and the warnings
// of a file written, on standard error.
#pragma once

#include "common/fail.h"
#include "driver/options.h"
#include "driver/outfile.h"
#include "model/model.h"

#include <string>
#include <vector>

// The warnings of a run that succeeded, one line each without its line end:
// --charge or --multiplicity without --compat, [INT] values too large for
// the atomic units they were read in, --int-unit=km/mol against a layout
// of atomic units, fields written as asterisks. path is the Molden file, out
// the finished output.
std::vector<std::string> run_warnings(const cmdline& cl, const std::string& path, const model& m,
                                      const sink& out);
// Writes them on standard error, each line ended by CR LF. They follow the
// completion line, so that a failed run shows its report alone, and come
// before the wait for ENTER, so that a console window shows them.
void write_warnings(const std::vector<std::string>& warnings);
// The report of a refusal on its stream, each line ended by CR LF; a
// wrong command line as "quorel: ...; see 'quorel --help'".
void write_report(const run_error& e);
// The exit status of a refusal: 2 for the command line, else 1.
int exit_status(const run_error& e);
