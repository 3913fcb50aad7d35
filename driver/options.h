// The command line: options anywhere, the Molden path as the first other
// argument.
#pragma once

#include "model/model.h"

#include <string>
#include <vector>

struct cmdline {
  options opt;
  bool help = false;
  bool version = false;
  std::string path;               // empty or all blanks: ask for it
  std::string output;             // -o PATH: the output path as given; empty: beside the input
  std::vector<std::string> extra; // the arguments after the path, which are not converted
  bool charge_mult = false;       // --charge or --multiplicity was given
  std::string error;              // set when the command line is wrong
};

// False when the command line is wrong; cl.error then says why.
// args are the arguments after the program's name.
bool parse_cmdline(const std::vector<std::string>& args, cmdline& cl);

// The usage text, lines ending in CR LF.
std::string usage_text();
