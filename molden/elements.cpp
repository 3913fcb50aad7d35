/*
 * Converts between element symbols and atomic numbers through one table, searched without regard
 * to case one way and indexed directly the other.
 */
#include "molden/elements.h"

#include "common/text.h"

namespace {

// Ordered by atomic number: element z stands at index z - 1, so a missing or swapped entry would
// misnumber elements.
const char* const symbols[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

int32_t element_number(std::string_view symbol) {
  size_t n = 0;
  while (n < symbol.size() && letter(symbol[n]))
    ++n;
  // The whole run of letters must match: "Cl2" gives "Cl", while "Hw" finds nothing and does not
  // fall back to H.
  std::string_view s = symbol.substr(0, n);
  if (same_nocase(s, "X") || same_nocase(s, "Bq"))
    return 0;
  // The bound must equal the table's length, since symbols[z - 1] is read unchecked here.
  for (int32_t z = 1; z <= 118; ++z)
    if (same_nocase(s, symbols[z - 1]))
      return z;
  return -1;
}

const char* element_symbol(int32_t z) {
  return z >= 1 && z <= static_cast<int32_t>(sizeof symbols / sizeof symbols[0]) ? symbols[z - 1]
                                                                                 : "";
}
