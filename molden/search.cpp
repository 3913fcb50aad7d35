/*
 * Reads lines one at a time until one holds the label.
 */
#include "molden/search.h"

#include "common/text.h"

bool find_section(molden_file& f, std::string_view label, search_from from) {
  if (from == search_from::first_line)
    rewind_molden(f);
  std::string_view line;
  while (next_line(f, line)) {
    // A label running past the column limit does not match.
    if (line.substr(0, significant_columns).find(label) != std::string_view::npos) {
      step_back(f);
      return true;
    }
  }
  return false;
}
