// Where the text of a channel goes: the console, the output, nowhere
// (fuzzing), or it stays in the channel (tests).
//
// An output file is written under a temporary name in the folder of the
// file it replaces and renamed onto it only when it is complete, so that a
// run that stops early leaves no partial file and an earlier file of that
// name stays as it was. A FIFO or a character device (a terminal,
// /dev/null) is written in place, and standard output (-o -) is one too:
// there is no earlier file to keep, and what a stream is given cannot be
// taken back, so it gets the output only once it is complete, held in
// memory until then.
#pragma once

#include "common/stream.h"
#include "gaussian_log/fields.h"
#include "os/os.h"

#include <string>
#include <vector>

enum class dest {
  kept,    // stays in ch
  console, // standard output or error (stream), written at every line end
  std_out, // the output on standard output (-o -), written in large pieces
  file,    // an output file (os), written in large pieces
  dropped, // nowhere
};

struct sink {
  channel ch;
  dest to = dest::kept;
  console_stream stream = console_stream::out; // dest::console
  os_output* os = nullptr;                     // dest::file
  std::string name;                     // "standard output", "standard error", or the output path
  bool held = false;                    // a stream: nothing is written before finish_output
  std::vector<std::string> held_blocks; // what it holds beyond ch, in pieces of 1 MiB
};

// The console on stream.
sink console_sink(console_stream stream);
// Writes out what ch holds, which is then empty; false with the system's
// reason when that failed.
bool put_sink(sink& s, std::string& why);
// Writes out what ch holds: the console at once, an output once it has
// grown large, a held stream not yet. A failed write ends the run.
void drain(sink& s);
// Writes out all that ch holds; a failed write ends the run.
void flush_sink(sink& s);

// Ends the run when log_path names the Molden file itself (through a link
// or otherwise), before anything is written.
void refuse_same_file(const std::string& path, const std::string& log_path);
// Makes out write to log_path ("-": standard output). A link is followed to
// what it names; a regular file there (or none yet) gets a temporary file
// beside it; a FIFO or character device is opened in place; anything else,
// and an earlier file marked read-only, ends the run.
void create_output(sink& out, const std::string& log_path);
// Writes what is left, flushes it to the disk and puts the file in place.
void finish_output(sink& out);
// After a failure: closes the output and removes the temporary file, if any.
void discard_output(sink& out);
