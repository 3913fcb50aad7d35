// The command line: options anywhere, every other argument a Molden file.
#pragma once

#include "model/model.h"

#include <string>
#include <vector>

struct cmdline {
  options opt;
  bool help = false;
  bool version = false;
  std::vector<std::string> paths; // the Molden files in order, trailing blanks dropped; none: ask
  std::string output;             // -o PATH: the output path as given ("-": standard output);
                                  // empty: beside each input
  bool charge_mult = false;       // --charge or --multiplicity was given
  std::string error;              // set when the command line is wrong
};

// False when the command line is wrong; cl.error then says why.
// args are the arguments after the program's name.
bool parse_cmdline(const std::vector<std::string>& args, cmdline& cl);

// The usage text, lines ending in CR LF.
std::string usage_text();
