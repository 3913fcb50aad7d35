// The command line: options anywhere, every other argument a Molden file.
// One table holds each option once; the parser, the usage text and the
// test of the man page all read it.
#pragma once

#include "model/model.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct cmdline {
  options opt;
  bool help = false;
  bool version = false;
  std::vector<std::string> paths; // the Molden files in order, trailing blanks dropped; none: ask
  std::string output;             // -o PATH: the output path as given ("-": standard output);
                                  // empty: beside each input
  std::string output_dir;         // -d DIR: the folder of every output; empty: beside each input
  bool charge_mult = false;       // --charge or --multiplicity was given
  bool thermo_values = false;     // --temperature, --pressure, --symmetry-number or --energy
};

// One option: its forms, how it takes a value, the check of that value and
// its help lines.
struct option_row {
  const char* name;       // the long form, "--charge"
  const char* short_name; // "-o", or nullptr
  // The value's name in the usage ("N"), or nullptr when the option takes
  // none. A value follows "=" in the long form, or is the next argument.
  const char* value;
  // What an absent or empty value says: option '--charge' needs "an integer".
  const char* needs;
  // Checks the value and sets it in cl; a bad value refuses the command
  // line. form is the option as given ("-o" or "--output"). nullptr only
  // for "--", which ends the options.
  void (*apply)(cmdline& cl, std::string_view form, std::string_view value);
  // The help lines, '\n' between them; nullptr when the row is described
  // together with the next one (its forms are shown before that row's).
  const char* help;
};

// The table, in the order of the usage text.
extern const option_row option_table[];
extern const size_t option_count;

// Reads args, the arguments after the program's name. A wrong command line
// throws run_error (refused::command_line), with the first fault found.
cmdline parse_cmdline(const std::vector<std::string>& args);

// The usage text, lines ending in CR LF.
std::string usage_text();
