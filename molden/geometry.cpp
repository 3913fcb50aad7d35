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

const char* section(const model& m) { return m.from_fr_coord ? "[FR-COORD]" : "[Atoms]"; }

// Whether the label line says the coordinates are in Angstrom: the first
// word after "[Atoms]", less one leading "(", begins with "Angs" in any
// letter case ("[Atoms] Angs", "[Atoms] (Angs)"). Anything else is Bohr.
bool angstrom_label(std::string_view line) {
  size_t at = line.substr(0, significant_columns).find("[Atoms]");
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
  free_read r;
  begin_record(r, f, read_context{"cell vector", idx, "[Cell]"}, 3);
  take_real(r, v[0], "the x component");
  take_real(r, v[1], "the y component");
  take_real(r, v[2], "the z component");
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
  if (f.line_number == 0)
    fail_eof_note(f, f.path, ": the file is empty");
  if (!has_section_label(f))
    fail_eof_note(f, f.path,
                  ": this is not a Molden file: no line holds a section label "
                  "such as [Atoms]");
  fail_eof_note(f, f.path,
                ": neither [Atoms] nor [FR-COORD] was found: the file holds no "
                "geometry");
}

} // namespace

void read_geometry_counts(molden_file& f, model& m) {
  m.atom_count = 0;
  m.from_fr_coord = false;
  if (!find_section(f, "[Atoms]", search_from::here)) {
    if (!find_section(f, "[FR-COORD]", search_from::first_line))
      fail_no_geometry(f);
    m.from_fr_coord = true;
  }
  skip_record(f, read_context{"the label line", 0, section(m)});

  // Every line up to the next one with "[" in its first 200 columns is an
  // atom, except blank ones.
  // Three cell rows may follow the atoms, numbered on from atom_count.
  m.atom_count =
      fit_count(f, count_records(f, section(m)), 3, std::string("atom lines in ") + section(m));
  m.atomic_numbers.assign(static_cast<size_t>(m.atom_count), 0);

  m.has_cell = find_section(f, "[Cell]", search_from::first_line);
  if (m.has_cell) {
    skip_record(f, read_context{"the label line", 0, "[Cell]"});
    for (int k = 0; k < 3; ++k)
      read_vector(f, m.cell[k], k + 1);
  }
}

void begin_atoms(molden_file& f, model& m) {
  find_section(f, section(m), search_from::first_line);
  std::string_view label = skip_record(f, read_context{"the label line", 0, section(m)});
  // [FR-COORD] is always in Bohr.
  m.in_angstrom = !m.from_fr_coord && angstrom_label(label);
}

void read_atom(molden_file& f, model& m, int32_t k, int32_t& atomic_number, double& x, double& y,
               double& z) {
  free_read r;
  std::string symbol;
  int64_t symline = 0;
  if (m.from_fr_coord) {
    begin_record(r, f, read_context{"atom", k, "[FR-COORD]"}, 4);
    if (take_text(r, symbol, significant_columns, "the element symbol"))
      symline = f.line_number;
  } else {
    // The element label and the serial number are read as text and not used.
    std::string unused;
    begin_record(r, f, read_context{"atom", k, "[Atoms]"}, 6);
    take_text(r, unused, significant_columns, "the element label");
    take_text(r, unused, significant_columns, "the serial number");
    take_int(r, atomic_number, "the atomic number");
  }
  take_real(r, x, "the x coordinate");
  take_real(r, y, "the y coordinate");
  take_real(r, z, "the z coordinate");
  // The symbol is looked up once the record is whole: a file that ends
  // inside the record reports that first.
  if (symline > 0) {
    atomic_number = element_number(symbol);
    if (atomic_number < 0) {
      f.line_number = symline; // the report names the symbol's line
      fail(where(f, read_context{"atom", k, "[FR-COORD]"}, "the element symbol"),
           ": unknown element symbol ", quoted_value(symbol));
    }
  }
  m.atomic_numbers[static_cast<size_t>(k - 1)] = atomic_number;
}
