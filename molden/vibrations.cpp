#include "molden/vibrations.h"

#include "common/fail.h"
#include "molden/records.h"
#include "molden/search.h"

#include <cstdint>
#include <string>

namespace {

// Finds a section that every vibrational analysis has; without it the file
// holds none, which the report says in the user's terms.
void locate_required(molden_file& f, const char* label) {
  if (!find_section(f, label, search_from::first_line))
    fail_eof_note(f, f.path, ": no ", label,
                  " section: the file holds no vibrational "
                  "analysis; write the Molden file from a frequency calculation");
}

// With the file on the label line of a section: the first value of each of
// its next v.size() lines, the rest of each line passed over.
void read_column(molden_file& f, const char* label, const char* item, std::vector<double>& v) {
  skip_record(f, read_context{"the label line", 0, label});
  for (size_t i = 0; i < v.size(); ++i) {
    free_read r;
    begin_record(r, f, read_context{"mode", static_cast<int64_t>(i + 1), label}, 1);
    take_real(r, v[i], item);
  }
}

void read_normal_coordinates(molden_file& f, model& m) {
  locate_required(f, "[FR-NORM-COORD]");
  skip_record(f, read_context{"the label line", 0, "[FR-NORM-COORD]"});

  // The counts come from line counts and may claim far more values than
  // the file holds. Each value takes at least two bytes (a character and a
  // separator), so when the file is too small for them all, the array grows
  // only as values arrive, and the read fails before memory runs short.
  int64_t per = 3 * static_cast<int64_t>(m.atom_count);
  int64_t total = mode_values(f, m.atom_count, m.mode_count);
  bool fits = static_cast<uint64_t>(total) <= (f.size + 1) / 2;
  m.displacements.clear();
  if (fits)
    m.displacements.assign(static_cast<size_t>(total), 0.0);
  const int64_t step = fits ? per : 1 << 16; // one piece when the array is there
  for (int64_t i = 1; i <= m.mode_count; ++i) {
    skip_record(f, read_context{"the header line of mode", i, "[FR-NORM-COORD]"});
    free_read r;
    begin_record(r, f, read_context{"mode", i, "[FR-NORM-COORD]"}, per);
    int64_t base = per * (i - 1);
    for (int64_t done = 0; done < per; done += step) {
      int64_t n = per - done < step ? per - done : step;
      if (!fits)
        m.displacements.resize(static_cast<size_t>(base + done + n), 0.0);
      take_reals(r, m.displacements.data() + base + done, n, "displacement", done + 1);
    }
  }
}

} // namespace

int64_t mode_values(const molden_file& f, int32_t atom_count, int32_t mode_count) {
  // 3 x atom_count x mode_count doubles must be addressable, with room to
  // spare.
  int64_t per = 3 * static_cast<int64_t>(atom_count);
  if (per > 0 && mode_count > (INT64_MAX / 16) / per)
    fail(f.path, ": too many values for the normal modes: ", atom_count, " atoms and ", mode_count,
         " modes");
  return per * mode_count;
}

void count_modes(molden_file& f, model& m) {
  locate_required(f, "[FREQ]");
  skip_record(f, read_context{"the label line", 0, "[FREQ]"});
  m.mode_count = fit_count(f, count_records(f, "[FREQ]"), 0, "lines in [FREQ]");
}

bool read_modes(molden_file& f, model& m) {
  m.frequencies.assign(static_cast<size_t>(m.mode_count), 0.0);
  m.intensities.assign(static_cast<size_t>(m.mode_count), 0.0);
  m.largest_int_value = 0;
  find_section(f, "[FREQ]", search_from::first_line);
  read_column(f, "[FREQ]", "the frequency", m.frequencies);
  read_normal_coordinates(f, m);

  if (!find_section(f, "[INT]", search_from::first_line))
    return false;
  read_column(f, "[INT]", "the intensity", m.intensities);
  for (double v : m.intensities)
    if (v > m.largest_int_value)
      m.largest_int_value = v;
  return true;
}

// OpenMolcas and MOLCAS write " [RMASS]" (one value a line, zero
// frequencies included), Gabedit "[MASS]" (the reduced mass, then a second
// column). Neither label is part of the other, so the order of the
// searches and of the sections in the file does not matter.
bool read_reduced_masses(molden_file& f, model& m) {
  m.reduced_masses.clear();
  const char* label = "[RMASS]";
  if (!find_section(f, label, search_from::first_line)) {
    label = "[MASS]";
    if (!find_section(f, label, search_from::first_line))
      return false;
  }
  std::vector<double> masses(static_cast<size_t>(m.mode_count), 0.0);
  read_column(f, label, "the reduced mass", masses);
  // The masses go to the modes by position, so a value more than [FREQ]
  // has lines is a fault of the file, not something to pass over.
  std::string_view line;
  while (next_line(f, line) && !has_char_in_columns(line, '[')) {
    if (!is_blank(line))
      fail(where(f), "reading ", label, ": more lines than the ", m.mode_count,
           " of [FREQ], one reduced mass a mode: ", quoted(line));
  }
  m.reduced_masses.swap(masses);
  return true;
}

bool int_unit_doubtful(const model& m) {
  return m.unit_used == intensity_unit::au && m.largest_int_value > au_int_limit;
}

bool int_unit_implausible(const model& m) {
  return m.opt.int_unit == intensity_unit::km_per_mol && m.writer_unit == intensity_unit::au &&
         m.largest_int_value <= au_int_limit;
}
