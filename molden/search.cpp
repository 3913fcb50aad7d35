#include "molden/search.h"

#include "common/text.h"

void loclabel(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind) {
  if (irewind == rewind_first)
    rewind_molden(f);
  std::string_view line;
  while (next_line(f, line)) {
    if (line.substr(0, ncols).find(label) != std::string_view::npos) {
      step_back(f);
      ifound = 1;
      return;
    }
  }
  ifound = 0;
}
