#include "molden/geometry.h"

#include "common/fail.h"
#include "molden/elements.h"
#include "molden/records.h"
#include "molden/search.h"
#include "common/text.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

namespace {

const char* section(const model& m) { return m.ifrcoord ? "[FR-COORD]" : "[Atoms]"; }

// Whether the label line says the coordinates are in Angstrom: the first
// word after "[Atoms]", less one leading "(", begins with "Angs" in any
// letter case ("[Atoms] Angs", "[Atoms] (Angs)"). Anything else is Bohr.
bool angstrom_label(std::string_view line) {
  size_t at = line.substr(0, ncols).find("[Atoms]");
  if (at == std::string_view::npos)
    return false;
  size_t i = at + 7;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  if (i < line.size() && line[i] == '(')
    ++i;
  return same_nocase(line.substr(i, 4), "angs");
}

void read_vector(molden_file& f, double* v, int64_t idx) {
  ffread r;
  ff_begin(r, f, rdctx{"cell vector", idx, "[Cell]"}, 3);
  ff_real(r, v[0], "the x component");
  ff_real(r, v[1], "the y component");
  ff_real(r, v[2], "the z component");
}

// True when a line of the file, from the first, is a section label: '[',
// letters, digits, blanks, '-' or '_', then ']', with only blanks in front.
bool has_section_label(molden_file& f) {
  rewind_molden(f);
  std::string_view line;
  while (next_line(f, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '[')
      continue;
    size_t j = i + 1;
    while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) ||
                               line[j] == ' ' || line[j] == '-' || line[j] == '_'))
      ++j;
    if (j > i + 1 && j < line.size() && line[j] == ']')
      return true;
  }
  return false;
}

// No geometry section: what the file is, in the user's terms.
[[noreturn]] void fail_no_geometry(molden_file& f) {
  if (f.lineno == 0)
    fail_eof_note(f, f.path + ": the file is empty");
  if (!has_section_label(f))
    fail_eof_note(f, f.path + ": this is not a Molden file: no line holds a section label "
                              "such as [Atoms]");
  fail_eof_note(f, f.path + ": neither [Atoms] nor [FR-COORD] was found: the file holds no "
                            "geometry");
}

} // namespace

void read_geometry_counts(molden_file& f, model& m) {
  int32_t ifound = 0;
  m.natm = 0;
  m.ifrcoord = 0;
  loclabel(f, "[Atoms]", ifound, from_here);
  if (ifound == 0) {
    loclabel(f, "[FR-COORD]", ifound, rewind_first);
    if (ifound == 0)
      fail_no_geometry(f);
    m.ifrcoord = 1;
  }
  skip_record(f, rdctx{"the label line", 0, section(m)});

  // Every line up to the next one with "[" in its first 200 columns is an
  // atom, except blank ones.
  // Three cell rows may follow the atoms, numbered on from natm.
  m.natm =
      fit_count(f, count_records(f, section(m)), 3, std::string("atom lines in ") + section(m));
  m.atmeleidx.assign(static_cast<size_t>(m.natm), 0);

  loclabel(f, "[Cell]", m.ipbc, rewind_first);
  if (m.ipbc == 1) {
    skip_record(f, rdctx{"the label line", 0, "[Cell]"});
    read_vector(f, m.cellv1, 1);
    read_vector(f, m.cellv2, 2);
    read_vector(f, m.cellv3, 3);
  }
}

void begin_atoms(molden_file& f, model& m) {
  int32_t ifound = 0;
  loclabel(f, section(m), ifound, rewind_first);
  std::string_view label = skip_record(f, rdctx{"the label line", 0, section(m)});
  // [FR-COORD] is always in Bohr.
  m.iangs = !m.ifrcoord && angstrom_label(label) ? 1 : 0;
}

void read_atom(molden_file& f, model& m, int32_t k, int32_t& iele, double& x, double& y,
               double& z) {
  ffread r;
  std::string symbol;
  int64_t symline = 0;
  if (m.ifrcoord) {
    ff_begin(r, f, rdctx{"atom", k, "[FR-COORD]"}, 4);
    if (ff_text(r, symbol, ncols, "the element symbol"))
      symline = f.lineno;
  } else {
    // The element label and the serial number are read as text and not used.
    std::string c200tmp;
    ff_begin(r, f, rdctx{"atom", k, "[Atoms]"}, 6);
    ff_text(r, c200tmp, ncols, "the element label");
    ff_text(r, c200tmp, ncols, "the serial number");
    ff_int(r, iele, "the atomic number");
  }
  ff_real(r, x, "the x coordinate");
  ff_real(r, y, "the y coordinate");
  ff_real(r, z, "the z coordinate");
  // The symbol is looked up once the record is whole: a file that ends
  // inside the record reports that first.
  if (symline > 0) {
    iele = element_number(symbol);
    if (iele < 0) {
      f.lineno = symline; // the report names the symbol's line
      fail(where(f, rdctx{"atom", k, "[FR-COORD]"}, "the element symbol") +
           ": unknown element symbol " + quoted_value(symbol));
    }
  }
  m.atmeleidx[static_cast<size_t>(k - 1)] = iele;
}
