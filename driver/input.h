// The Molden file as the run reads it: which file a name from the command
// line means.
#pragma once

#include <string>

// The name as given when it names something; else without its trailing
// blanks, which a name pasted or typed often ends in (empty: no name).
std::string given_path(const std::string& arg);
