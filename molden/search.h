// The section search: a label looked for in the first 200 columns of each
// line.
#pragma once

#include "molden/lines.h"

#include <cstdint>
#include <string_view>

// Where loclabel begins: from the first line, or from where the file stands.
constexpr int32_t rewind_first = 1;
constexpr int32_t from_here = 0;

// Looks for label in the first 200 columns of each line, from the first line
// when irewind is rewind_first, else from where the file stands. Found:
// ifound = 1 and the file stands on that line (the next read returns it).
// Not found: ifound = 0 and the file stays at its end.
void loclabel(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind);
