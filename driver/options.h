// The command line: options anywhere, the Molden path as the first other
// argument.
#pragma once

#include "model/model.h"

#include <string>

struct cmdline {
  options opt;
  bool help = false;
  bool version = false;
  std::string path; // empty or all blanks: ask for it
  std::string error; // set when the command line is wrong
};

// False when the command line is wrong; cl.error then says why.
bool parse_cmdline(int argc, const char* const* argv, cmdline& cl);

// The usage text, lines ending in CR LF.
std::string usage_text();
