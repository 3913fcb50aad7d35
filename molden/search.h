// The section search: a label looked for in the first 200 columns of each
// line.
#pragma once

#include "molden/lines.h"

#include <string_view>

// Where a search begins.
enum class search_from {
  first_line, // the file is rewound first
  here,       // from where the file stands
};

// Looks for label in the first 200 columns of each line, from where from
// says. Found: true, and the file stands on that line (the next read
// returns it). Not found: false, and the file stays at its end.
bool find_section(molden_file& f, std::string_view label, search_from from);
