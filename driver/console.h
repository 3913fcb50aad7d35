// The console dialogue: the banner, the help and version texts, the path
// asked for at the prompt, the lines that say which file is converted and
// where it went, and the wait for ENTER at the end.
#pragma once

#include "driver/options.h"
#include "driver/outfile.h"

#include <string>
#include <string_view>
#include <vector>

// What is typed at the console, read a block at a time; pending holds what has
// been read but not yet taken as a line.
struct typed_input {
  std::string pending;
  bool ended = false;
};

// A free-format console line, written at once.
void say(sink& con, std::string_view text);
// Prints the usage or the version when the command line asks for them;
// true when it did, and the run ends there.
bool show_help_or_version(const cmdline& cl, sink& con);

// The banner, the version line and a line holding one blank.
void write_banner(sink& con);
// The Molden path: the argument, or asked for until an existing file is
// named (arg empty). typed tells which.
std::string obtain_path(sink& con, typed_input& in, const std::string& arg, bool& typed);
// With several files, the line that names the one converted next, after an
// empty line unless it is the first.
void write_file_heading(sink& con, const std::string& path, bool first);
// Where the output went, put in con's channel.
void write_completion(sink& con, const std::string& log_path);
// What the files of a run came to, for the wait at the end.
struct run_tally {
  int file_count = 0;
  int failed_count = 0;
  int warned_count = 0; // files written with warnings
  bool asked = false;   // a note asked the user to choose (the [INT] unit assumed)
  bool typed = false;   // the path was typed at the prompt
};
// After several files, the line that says what they came to, after an
// empty line, put in con's channel: " 3 files: 2 written (1 with
// warnings), 1 failed: 'b.molden'". warned_count counts the files written
// with warnings; failed names the files that failed, as given.
void write_summary(sink& con, int file_count, int warned_count,
                   const std::vector<std::string>& failed);
// Whether the program waits for ENTER before it ends: after a typed path,
// so that the console shows the result; and when the program has a console
// window of its own (started from a file manager, a drop or Send To:
// own_console, from os_own_console), which closes as it ends, after a
// failure, a warning, a note that asks for a choice, or several files, so
// that they can be read first. A
// clean conversion of one file there ends at once.
bool wait_at_end(const run_tally& t, bool own_console);
// Asks for ENTER and waits for one line; the end of input does as well. A
// console that can no longer be written or read ends the wait.
void wait_enter(sink& con, typed_input& in);
