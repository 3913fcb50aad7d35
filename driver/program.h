// The whole program as one call: the command line, then each Molden file
// converted as a run of its own. The console program's main() calls it
// once; the browser build calls it again and again in one process, so it
// keeps nothing from one call to the next.
#pragma once

#include <string>
#include <vector>

// Runs the program on args, the arguments after the program's name, and
// gives the exit status: 0 when every file was written, 1 when any was not,
// 2 for a wrong command line (nothing done). Memory running out outside a
// conversion throws std::bad_alloc to the caller.
int quorel_run(const std::vector<std::string>& args);
