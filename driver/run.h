// The steps of a run that the main routine calls in order.
#pragma once

#include "common/fail.h"
#include "driver/options.h"
#include "driver/outfile.h"
#include "gaussian_log/fields.h"
#include "model/model.h"
#include "molden/lines.h"

#include <string>
#include <vector>

// What is typed at the console, read a block at a time; pending holds what has
// been read but not yet taken as a line.
struct typed_input {
  std::string pending;
  bool ended = false;
};

// Prints the usage or the version when the command line asks for them;
// true when it did, and the run ends there.
bool show_help_or_version(const cmdline& cl, sink& con);

// The banner, the version line and a line holding one blank.
void write_banner(sink& con);
// The output path: -o as given, else the name beside the input, made from
// the input's name as the system stores it (os_stored_name).
std::string output_path(const cmdline& cl, const std::string& path);
// The Molden path: the argument, or asked for until an existing file is
// named (arg empty). typed tells which.
std::string obtain_path(sink& con, typed_input& in, const std::string& arg, bool& typed);
// With several files, the line that names the one converted next, after an
// empty line unless it is the first.
void write_file_heading(sink& con, const std::string& path, bool first);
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
// The frequency block and the trailer.
void write_frequencies(const model& m, sink& out);
// Where the output went, put in con's channel.
void write_completion(sink& con, const std::string& log_path);
// The warnings of a run that succeeded, one line each without its line end:
// --charge or --multiplicity without --compat, [INT] values too large for
// atomic units, fields written as asterisks. path is the Molden file, out
// the finished output.
std::vector<std::string> run_warnings(const cmdline& cl, const std::string& path, const model& m,
                                      const sink& out);
// Writes them on standard error, each line ended by CR LF. They follow the
// completion line, so that a failed run shows its report alone, and come
// before the wait for ENTER, so that a console window shows them.
void write_warnings(const std::vector<std::string>& warnings);
// What the files of a run came to, for the wait at the end.
struct run_tally {
  int file_count = 0;
  int failed_count = 0;
  int warned_count = 0; // files written with warnings
  bool typed = false;   // the path was typed at the prompt
};
// Whether the program waits for ENTER before it ends: after a typed path,
// so that the console shows the result; and when the program has a console
// window of its own (started from a file manager, a drop or Send To:
// own_console, from os_own_console), which closes as it ends, after a
// failure, a warning or several files, so that they can be read first. A
// clean conversion of one file there ends at once.
bool wait_at_end(const run_tally& t, bool own_console);
// Asks for ENTER and waits for one line; the end of input does as well. A
// console that can no longer be written or read ends the wait.
void wait_enter(sink& con, typed_input& in);
// The report of a refusal on its stream, each line ended by CR LF; a
// wrong command line as "quorel: ...; see 'quorel --help'".
void write_report(const run_error& e);
// The exit status of a refusal: 2 for the command line, else 1.
int exit_status(const run_error& e);
