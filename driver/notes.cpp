/*
 * Puts into words what the model already records about a file: the unit of [INT] with its reason,
 * and the kind of the mode vectors. Nothing is printed or changed here; the callers get the texts.
 * The model must be filled from the file first, since the texts quote its writer and largest
 * value.
 */
#include "driver/notes.h"

#include "common/decimal.h"
#include "molden/vibrations.h"

namespace {

// A value with four decimals, as the output's F12.4 fields give it.
std::string decimals4(double v) {
  // With the sign, the point and four decimals the longest text has 315 characters, so fixed_chars
  // does not return nullptr here, from which no string could be built.
  char buf[400]; // the largest double has 309 digits
  return std::string(buf, fixed_chars(buf, buf + sizeof buf, v, 4));
}

const char* unit_name(intensity_unit u) {
  return u == intensity_unit::km_per_mol ? "km/mol" : "atomic units";
}

// Why the unit is what it is, in the words of the note.
std::string unit_note(const model& m) {
  std::string said = std::string("[INT] read as ") + unit_name(m.unit_used) + " (";
  switch (m.unit_reason) {
  case unit_evidence::writer_layout:
    return said + "the file is laid out as " + m.writer + " writes it)";
  case unit_evidence::values:
    return said + "its largest value, " + decimals4(m.largest_int_value) +
           ", is too large for atomic units)";
  case unit_evidence::assumed:
    return said + "assumed: neither the file's layout nor its values tell the unit; if it holds "
                  "km/mol, convert it again with --int-unit=km/mol)";
  // Any other reason gives an empty text, which run_notes leaves out.
  default:
    return "";
  }
}

} // namespace

std::vector<std::string> run_notes(const std::string& path, const model& m) {
  std::vector<std::string> notes;
  std::string unit = unit_note(m);
  if (!unit.empty())
    notes.push_back(unit);
  if (m.vectors == mode_vectors::mass_weighted)
    notes.push_back("the normal modes are mass-weighted (orthogonal without the atoms' masses, "
                    "not with them): written as Cartesian displacements of length 1");
  if (m.vectors == mode_vectors::neither)
    notes.push_back(std::string("the normal modes are orthogonal neither with the atoms' masses "
                                "nor without them: written as read") +
                    (m.reduced_masses_from_modes ? ", their reduced masses taken as of Cartesian "
                                                   "displacements"
                                                 : ""));
  for (std::string& n : notes)
    n = "quorel: note: " + path + ": " + n;
  return notes;
}

bool notes_ask(const model& m) { return m.unit_reason == unit_evidence::assumed; }

std::string unit_against_layout(const std::string& path, const model& m) {
  if (!int_unit_implausible(m))
    return "";
  // The value is shown twice, as read and multiplied by au_to_km_per_mol: with the factor
  // 974.85541 that the help of --int-unit names, 0.0500 would be followed by 48.7428.
  return path + ": [INT] read as km/mol as asked, but the file is laid out as " + m.writer +
         " writes it, in atomic units: its largest value, " + decimals4(m.largest_int_value) +
         ", is implausibly small for km/mol (" + decimals4(m.largest_int_value * au_to_km_per_mol) +
         " km/mol in atomic units); convert it again without --int-unit=km/mol";
}
