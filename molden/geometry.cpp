#include "molden/geometry.h"

#include "model/fail.h"
#include "molden/elements.h"
#include "molden/text.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

const char* section(const model& m) { return m.ifrcoord ? "[FR-COORD]" : "[Atoms]"; }

// Whether the label line says the coordinates are in Angstrom: the first
// word after "[Atoms]", less one leading "(", begins with "Angs" in any
// letter case ("[Atoms] Angs", "[Atoms] (Angs)"). Anything else is Bohr.
bool angstrom_label(std::string_view line) {
  size_t at = line.substr(0, 200).find("[Atoms]");
  if (at == std::string_view::npos)
    return false;
  size_t i = at + 7;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  if (i < line.size() && line[i] == '(')
    ++i;
  return same_nocase(line.substr(i, 4), "angs");
}

void read_vector(molden_file& f, double* v, long idx) {
  ffread r;
  ff_begin(r, f, rdctx{"cell vector", idx, "[Cell]"}, 3);
  ff_real(r, v[0], "x component");
  ff_real(r, v[1], "y component");
  ff_real(r, v[2], "z component");
}

} // namespace

void read_geometry_counts(molden_file& f, model& m) {
  int32_t ifound = 0;
  m.natm = 0;
  m.ifrcoord = 0;
  loclabel(f, "[Atoms]", ifound, 0);
  if (ifound == 0) {
    loclabel(f, "[FR-COORD]", ifound, 1);
    if (ifound == 0)
      fail_eof_note(f, "line " + std::to_string(f.lineno) +
                           ": neither [Atoms] nor [FR-COORD] was found");
    m.ifrcoord = 1;
  }
  skip_record(f, rdctx{"reading the label line", 0, section(m)});

  // Every line up to the next one with "[" in its first 200 columns is an
  // atom, except blank ones.
  int64_t n = count_records(f, section(m));
  if (n > std::numeric_limits<int32_t>::max())
    fail(f.path + ": too many atom lines in " + section(m));
  m.natm = static_cast<int32_t>(n);
  m.atmeleidx.assign(static_cast<size_t>(m.natm), 0);

  loclabel(f, "[Cell]", m.ipbc, 1);
  if (m.ipbc == 1) {
    skip_record(f, rdctx{"reading the label line", 0, "[Cell]"});
    read_vector(f, m.cellv1, 1);
    read_vector(f, m.cellv2, 2);
    read_vector(f, m.cellv3, 3);
  }
}

void begin_atoms(molden_file& f, model& m) {
  int32_t ifound = 0;
  loclabel(f, section(m), ifound, 1);
  std::string_view label = skip_record(f, rdctx{"reading the label line", 0, section(m)});
  // [FR-COORD] is always in Bohr.
  m.iangs = !m.ifrcoord && angstrom_label(label) ? 1 : 0;
}

void read_atom(molden_file& f, model& m, int32_t k, int32_t& iele, double& x, double& y,
               double& z) {
  ffread r;
  if (m.ifrcoord) {
    std::string symbol;
    ff_begin(r, f, rdctx{"atom", k, "[FR-COORD]"}, 4);
    if (ff_text(r, symbol, 200, "element symbol")) {
      iele = element_number(symbol);
      if (iele < 0)
        fail(f.path + ":" + std::to_string(f.lineno) + ": unknown element symbol " +
             quoted(symbol) + " (atom " + std::to_string(k) + " in [FR-COORD])");
    }
  } else {
    // The element label and the serial number are read as text and not used.
    std::string c200tmp;
    ff_begin(r, f, rdctx{"atom", k, "[Atoms]"}, 6);
    ff_text(r, c200tmp, 200, "element label");
    ff_text(r, c200tmp, 200, "serial number");
    ff_int(r, iele, "atomic number");
  }
  ff_real(r, x, "x coordinate");
  ff_real(r, y, "y coordinate");
  ff_real(r, z, "z coordinate");
  m.atmeleidx[static_cast<size_t>(k - 1)] = iele;
}
