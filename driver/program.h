// The whole program as a function: one run with the command-line arguments
// (after the program's name), giving the exit status. It keeps nothing
// between calls, so a host (the console program's main, the web page) may
// call it again and again. os_start must have been called once before.
#pragma once

#include <string>
#include <vector>

int quorel_run(const std::vector<std::string>& args);
