#include "molden/writers.h"

#include "molden/search.h"
#include "molden/vibrations.h"

namespace {

bool blanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
bool digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// One field of width w: an integer, or a number with d decimals,
// right-aligned, with an optional minus sign.
bool fits_number(std::string_view field, bool real, int d) {
  size_t lead = field.find_first_not_of(' ');
  if (lead == std::string_view::npos)
    return false;
  std::string_view v = field.substr(lead);
  if (v[0] == '-')
    v.remove_prefix(1);
  if (!real)
    return digits(v);
  size_t dot = v.find('.');
  return dot != std::string_view::npos && digits(v.substr(0, dot)) &&
         v.size() - dot - 1 == static_cast<size_t>(d) && (d == 0 || digits(v.substr(dot + 1)));
}

// The next whole number of picture at pos; 0 when there is none there.
int take_count(std::string_view picture, size_t& pos) {
  int n = 0;
  while (pos < picture.size() && picture[pos] >= '0' && picture[pos] <= '9' && n < 1000)
    n = n * 10 + (picture[pos++] - '0');
  return n;
}

// One edit descriptor of picture at pos against line at col; false when the
// line does not fit it (or the picture is malformed).
bool fits_descriptor(std::string_view line, size_t& col, std::string_view picture, size_t& pos) {
  if (picture[pos] == '\'') {
    size_t end = picture.find('\'', pos + 1);
    if (end == std::string_view::npos)
      return false;
    std::string_view text = picture.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (line.substr(col, text.size()) != text)
      return false;
    col += text.size();
    return true;
  }
  int repeat = take_count(picture, pos);
  if (repeat == 0)
    repeat = 1;
  if (pos >= picture.size())
    return false;
  char kind = picture[pos++];
  int width = take_count(picture, pos);
  int decimals = 0;
  if (kind == 'F') {
    if (pos >= picture.size() || picture[pos] != '.')
      return false;
    ++pos;
    decimals = take_count(picture, pos);
  }
  if (kind == 'X') { // nX: the count stands before the X
    width = repeat;
    repeat = 1;
  }
  for (int r = 0; r < repeat; ++r) {
    if (width <= 0 || line.size() - col < static_cast<size_t>(width))
      return false;
    std::string_view field = line.substr(col, static_cast<size_t>(width));
    col += static_cast<size_t>(width);
    bool ok = kind == 'A'   ? true
              : kind == 'X' ? blanks(field)
              : kind == 'I' ? fits_number(field, false, 0)
              : kind == 'F' ? fits_number(field, true, decimals)
                            : false;
    if (!ok)
      return false;
  }
  return true;
}

// The marks of each writer whose [INT] unit is known, each seen in the
// files named beside it. A mark is a few lines laid out as that program
// writes them, so that another program's file does not fit it by chance;
// the first writer that fits names the file's layout.

// CP2K 2023.1 (atomic units): a blank before every label, "[Atoms] AU",
// and " vibration" with the mode number in seven columns. Seen in
// molden-samples/generated/cp2k-2023.1-water/water-VIBRATIONS-1.mol and
// tests/readers/cp2k-water.molden.
bool cp2k(const molden_layout& l) {
  return l.first_line == " [Molden Format]" && l.atoms_label == " [Atoms] AU" &&
         laid_out(l.first_mode_header, "' vibration',I7");
}

// OpenMolcas (km/mol): list-directed labels, each after one blank,
// " [Molden Format]" and then " [N_FREQ]" on the second line. Seen in
// OpenMolcas's writer (repository Molcas/OpenMolcas,
// src/property_util/freq_molden.F90) and tests/inputs/openmolcas-rmass.molden.
bool openmolcas(const molden_layout& l) {
  return l.first_line == " [Molden Format]" && l.second_line == " [N_FREQ]";
}

// MOLCAS (km/mol): the same with " [MOLDEN FORMAT]". Seen in
// molden-samples/molcas/MOLCAS.molden.
bool molcas(const molden_layout& l) {
  return l.first_line == " [MOLDEN FORMAT]" && l.second_line == " [N_FREQ]";
}

// BAGEL (km/mol): "vibration    " right-aligned in 20 columns before each
// mode number, values in fields of 20. Seen in BAGEL's own writer
// (repository qsimulate-open/bagel, src/util/io/moldenout.cc) and
// tests/inputs/bagel-water.molden, written in that layout.
bool bagel(const molden_layout& l) {
  return l.first_line == "[Molden Format]" && l.first_mode_header == "       vibration    1";
}

// The Molden program, 5.7 (km/mol): "vibration 1", frequencies in F16.8,
// displacements in F15.8, 2F16.8. Seen in
// molden-samples/molden-5.7-from-gamess/molden5.7_dvb_ir.molden.
bool molden57(const molden_layout& l) {
  return l.first_mode_header == "vibration 1" && laid_out(l.first_frequency, "F16.8") &&
         laid_out(l.first_mode_values, "F15.8,2F16.8");
}

// Open Babel 3.1.1 (km/mol): atoms in A2, I6, I3, 3F13.6, frequencies in
// F10.4, "vibration" with the mode number in six columns, displacements in
// F12.6, 2F13.6. Seen in
// molden-samples/openbabel-3.1.1-from-gaussian16/dvb_ir_g16.molden and in
// Open Babel's writer (openbabel/openbabel, src/formats/moldenformat.cpp);
// molden-samples/gaussian-converted-unnamed/GAUSSIAN.molden, of a writer it
// does not name, is laid out the same (with a second [INT] column).
bool openbabel(const molden_layout& l) {
  return l.atoms_label == "[Atoms] Angs" && laid_out(l.first_atom, "A2,I6,I3,3F13.6") &&
         laid_out(l.first_frequency, "F10.4") && laid_out(l.first_mode_header, "'vibration',I6") &&
         laid_out(l.first_mode_values, "F12.6,2F13.6");
}

// Gabedit (km/mol): its own first line. Seen in
// tests/inputs/gabedit-mass.molden.
bool gabedit(const molden_layout& l) { return l.first_line == "[Gabedit Format]"; }

const writer_mark marks[] = {
    {"CP2K", intensity_unit::au, cp2k},
    {"OpenMolcas", intensity_unit::km_per_mol, openmolcas},
    {"MOLCAS", intensity_unit::km_per_mol, molcas},
    {"BAGEL", intensity_unit::km_per_mol, bagel},
    {"Molden", intensity_unit::km_per_mol, molden57},
    {"Open Babel", intensity_unit::km_per_mol, openbabel},
    {"Gabedit", intensity_unit::km_per_mol, gabedit},
};

// A line as the layout keeps it: its first 201 characters, more than any
// mark looks at, so that a long line (of any length) costs no more than
// that and still fits no mark.
std::string kept(std::string_view line) { return std::string(line.substr(0, 201)); }

// The line after the label line of section label (the label line itself
// into label_line when asked for); empty when there is none.
std::string line_after(molden_file& f, const char* label, std::string* label_line = nullptr,
                       std::string* second = nullptr) {
  std::string_view line;
  if (!find_section(f, label, search_from::first_line) || !next_line(f, line))
    return "";
  if (label_line)
    *label_line = kept(line);
  std::string after = next_line(f, line) ? kept(line) : "";
  if (second && next_line(f, line))
    *second = kept(line);
  return after;
}

} // namespace

bool laid_out(std::string_view line, std::string_view picture) {
  size_t col = 0, pos = 0;
  while (pos < picture.size()) {
    if (!fits_descriptor(line, col, picture, pos))
      return false;
    if (pos < picture.size() && picture[pos] == ',')
      ++pos;
  }
  return col == line.size();
}

molden_layout read_layout(molden_file& f, bool has_atoms) {
  molden_layout l;
  rewind_molden(f);
  std::string_view line;
  if (next_line(f, line))
    l.first_line = kept(line);
  if (next_line(f, line))
    l.second_line = kept(line);
  if (has_atoms)
    l.first_atom = line_after(f, "[Atoms]", &l.atoms_label);
  l.first_frequency = line_after(f, "[FREQ]");
  l.first_mode_header = line_after(f, "[FR-NORM-COORD]", nullptr, &l.first_mode_values);
  return l;
}

const writer_mark* identify_writer(const molden_layout& layout) {
  for (const writer_mark& w : marks)
    if (w.fits(layout))
      return &w;
  return nullptr;
}

void settle_int_unit(molden_file& f, model& m) {
  bool explicit_unit = m.opt.int_unit != intensity_unit::automatic;
  // With --int-unit=au nothing is said, so nothing needs the writer.
  const writer_mark* w = nullptr;
  if (m.opt.int_unit != intensity_unit::au)
    w = identify_writer(read_layout(f, !m.from_fr_coord));
  m.writer = w ? w->writer : nullptr;
  m.writer_unit = w ? w->unit : intensity_unit::automatic;
  if (explicit_unit) {
    m.unit_used = m.opt.int_unit;
    m.unit_reason = unit_evidence::option;
  } else if (w) {
    m.unit_used = w->unit;
    m.unit_reason = unit_evidence::writer_layout;
  } else if (m.largest_int_value > au_int_limit) {
    m.unit_used = intensity_unit::km_per_mol;
    m.unit_reason = unit_evidence::values;
  } else {
    m.unit_used = intensity_unit::au;
    m.unit_reason = unit_evidence::assumed;
  }
  if (m.unit_used == intensity_unit::au)
    for (double& v : m.intensities)
      v *= au_to_km_per_mol;
}
