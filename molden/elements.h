#pragma once

#include <cstdint>
#include <string_view>

// The atomic number that a symbol names: its leading letters ("C1" is C,
// "O_2" is O), in any letter case, as one of the elements 1 to 118; "X" and
// "Bq" (dummy and ghost atoms) give 0. -1 when nothing matches.
int32_t element_number(std::string_view symbol);
// The symbol of element z (1 to 118); "" for any other number.
const char* element_symbol(int32_t z);
