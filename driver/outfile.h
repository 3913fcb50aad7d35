// Where the text of a channel goes: the console, the output file, nowhere
// (fuzzing), or it stays in the channel (tests).
//
// The output file is written under a temporary name in its own folder and
// renamed onto its path only when it is complete, so that a run that stops
// early leaves no partial file and an earlier file of that name stays as it
// was.
#pragma once

#include "gaussian_log/fields.h"
#include "os/os.h"

#include <cstdint>
#include <string>

struct sink {
  channel ch;
  int32_t idest = 0; // 0: kept in ch, 1: standard output, 2: the output file, 3: dropped
  os_file h = -1;    // the temporary file (idest 2)
  std::string name;  // "standard output", or the output path
  std::string tmp;   // the temporary file's path while it is written
};

// The console: standard output, written at every line end.
sink console_sink();
// Writes out what ch holds: the console at once, a file once it has grown
// large. A failed write ends the run.
void drain(sink& s);
// Writes out all that ch holds.
void flush_sink(sink& s);

// Ends the run when log_path names the Molden file itself (through a link
// or otherwise), before anything is written.
void refuse_same_file(const std::string& path, const std::string& log_path);
// Creates the temporary file for log_path; out then writes to it.
void create_output(sink& out, const std::string& log_path);
// Writes what is left, closes the file and renames it onto its path.
void finish_output(sink& out);
// After a failure: closes and removes the temporary file, if any.
void discard_output(sink& out);
