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
  int32_t ifound = 0;
  loclabel(f, label, ifound, rewind_first);
  if (ifound == 0)
    fail_eof_note(f, f.path + ": no " + label +
                         " section: the file holds no vibrational "
                         "analysis; write the Molden file from a frequency calculation");
}

// With the file on the label line of a section: the first value of each of
// its next v.size() lines, the rest of each line passed over.
void read_column(molden_file& f, const char* label, const char* item, std::vector<double>& v) {
  skip_record(f, rdctx{"the label line", 0, label});
  for (size_t i = 0; i < v.size(); ++i) {
    ffread r;
    ff_begin(r, f, rdctx{"mode", static_cast<int64_t>(i + 1), label}, 1);
    ff_real(r, v[i], item);
  }
}

void read_normal_coordinates(molden_file& f, model& m) {
  locate_required(f, "[FR-NORM-COORD]");
  skip_record(f, rdctx{"the label line", 0, "[FR-NORM-COORD]"});

  // The counts come from line counts and may claim far more values than
  // the file holds. Each value takes at least two bytes (a character and a
  // separator), so when the file is too small for them all, the array grows
  // only as values arrive, and the read fails before memory runs short.
  int64_t per = 3 * static_cast<int64_t>(m.natm);
  int64_t total = mode_values(f, m.natm, m.nfreq);
  bool fits = static_cast<uint64_t>(total) <= (f.size + 1) / 2;
  m.vibmode.clear();
  if (fits)
    m.vibmode.assign(static_cast<size_t>(total), 0.0);
  const int64_t step = fits ? per : 1 << 16; // one piece when the array is there
  for (int64_t i = 1; i <= m.nfreq; ++i) {
    skip_record(f, rdctx{"the header line of mode", i, "[FR-NORM-COORD]"});
    ffread r;
    ff_begin(r, f, rdctx{"mode", i, "[FR-NORM-COORD]"}, per);
    int64_t base = per * (i - 1);
    for (int64_t done = 0; done < per; done += step) {
      int64_t n = per - done < step ? per - done : step;
      if (!fits)
        m.vibmode.resize(static_cast<size_t>(base + done + n), 0.0);
      ff_reals(r, m.vibmode.data() + base + done, n, "displacement", done + 1);
    }
  }
}

} // namespace

int64_t mode_values(const molden_file& f, int32_t natm, int32_t nfreq) {
  // 3 x natm x nfreq doubles must be addressable, with room to spare.
  int64_t per = 3 * static_cast<int64_t>(natm);
  if (per > 0 && nfreq > (INT64_MAX / 16) / per)
    fail(f.path + ": too many values for the normal modes: " + std::to_string(natm) +
         " atoms and " + std::to_string(nfreq) + " modes");
  return per * nfreq;
}

void count_modes(molden_file& f, model& m) {
  locate_required(f, "[FREQ]");
  skip_record(f, rdctx{"the label line", 0, "[FREQ]"});
  m.nfreq = fit_count(f, count_records(f, "[FREQ]"), 0, "lines in [FREQ]");
}

bool read_modes(molden_file& f, model& m) {
  m.freq.assign(static_cast<size_t>(m.nfreq), 0.0);
  m.IR.assign(static_cast<size_t>(m.nfreq), 0.0);
  m.irmax = 0;
  int32_t ifound = 0;
  loclabel(f, "[FREQ]", ifound, rewind_first);
  read_column(f, "[FREQ]", "the frequency", m.freq);
  read_normal_coordinates(f, m);

  loclabel(f, "[INT]", ifound, rewind_first);
  if (ifound == 0)
    return false;
  read_column(f, "[INT]", "the intensity", m.IR);
  for (double v : m.IR)
    if (v > m.irmax)
      m.irmax = v;
  if (!m.opt.int_kmmol)
    for (double& v : m.IR)
      v *= au2kmmol;
  return true;
}

// OpenMolcas and MOLCAS write " [RMASS]" (one value a line, zero
// frequencies included), Gabedit "[MASS]" (the reduced mass, then a second
// column). Neither label is part of the other, so the order of the
// searches and of the sections in the file does not matter.
bool read_rmass(molden_file& f, model& m) {
  m.rmass.clear();
  const char* label = "[RMASS]";
  int32_t ifound = 0;
  loclabel(f, label, ifound, rewind_first);
  if (ifound == 0) {
    label = "[MASS]";
    loclabel(f, label, ifound, rewind_first);
  }
  if (ifound == 0)
    return false;
  std::vector<double> rmass(static_cast<size_t>(m.nfreq), 0.0);
  read_column(f, label, "the reduced mass", rmass);
  // The masses go to the modes by position, so a value more than [FREQ]
  // has lines is a fault of the file, not something to pass over.
  std::string_view line;
  while (next_line(f, line) && !has_char200(line, '[')) {
    if (!is_blank(line))
      fail(where(f) + "reading " + label + ": more lines than the " + std::to_string(m.nfreq) +
           " of [FREQ], one reduced mass a mode: " + quoted(line));
  }
  m.rmass.swap(rmass);
  return true;
}

bool int_unit_doubtful(const model& m) { return !m.opt.int_kmmol && m.irmax > au_int_limit; }
