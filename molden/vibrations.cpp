#include "molden/vibrations.h"

#include "model/fail.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Finds a section that every vibrational analysis has; without it the file
// holds none, which the report says in the user's terms.
void locate_required(molden_file& f, const char* label) {
  int32_t ifound = 0;
  loclabel(f, label, ifound, 1);
  if (ifound == 0)
    fail_eof_note(f, f.path + ": no " + label + " section: the file holds no vibrational "
                              "analysis; write the Molden file from a frequency calculation");
}

// With the file on the label line of a section: the first value of each of
// its next v.size() lines, the rest of each line passed over.
void read_column(molden_file& f, const char* label, const char* item, std::vector<double>& v) {
  skip_record(f, rdctx{"the label line", 0, label});
  for (size_t i = 0; i < v.size(); ++i) {
    ffread r;
    ff_begin(r, f, rdctx{"mode", static_cast<long>(i + 1), label}, 1);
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
  int64_t total = per * m.nfreq;
  bool fits = static_cast<uint64_t>(total) <= (f.size + 1) / 2;
  m.vibmode.clear();
  if (fits)
    m.vibmode.assign(static_cast<size_t>(total), 0.0);
  const int64_t step = fits ? per : 1 << 16; // one piece when the array is there
  for (int32_t i = 1; i <= m.nfreq; ++i) {
    skip_record(f, rdctx{"the header line of mode", i, "[FR-NORM-COORD]"});
    ffread r;
    ff_begin(r, f, rdctx{"mode", i, "[FR-NORM-COORD]"}, static_cast<long>(per));
    int64_t base = per * (i - 1);
    for (int64_t done = 0; done < per; done += step) {
      int64_t n = per - done < step ? per - done : step;
      if (!fits)
        m.vibmode.resize(static_cast<size_t>(base + done + n), 0.0);
      ff_reals(r, m.vibmode.data() + base + done, static_cast<long>(n), "displacement",
               static_cast<long>(done + 1));
    }
  }
}

} // namespace

void count_modes(molden_file& f, model& m) {
  locate_required(f, "[FREQ]");
  skip_record(f, rdctx{"the label line", 0, "[FREQ]"});
  int64_t n = count_records(f, "[FREQ]");
  if (n > std::numeric_limits<int32_t>::max())
    fail(f.path + ": too many lines in [FREQ]");
  m.nfreq = static_cast<int32_t>(n);
}

int32_t read_modes(molden_file& f, model& m) {
  m.freq.assign(static_cast<size_t>(m.nfreq), 0.0);
  m.IR.assign(static_cast<size_t>(m.nfreq), 0.0);
  m.irmax = 0;
  int32_t ifound = 0;
  loclabel(f, "[FREQ]", ifound, 1);
  read_column(f, "[FREQ]", "the frequency", m.freq);
  read_normal_coordinates(f, m);

  loclabel(f, "[INT]", ifound, 1);
  if (ifound == 0)
    return 0;
  read_column(f, "[INT]", "the intensity", m.IR);
  for (double v : m.IR)
    if (v > m.irmax)
      m.irmax = v;
  if (!m.opt.iintkm)
    for (double& v : m.IR)
      v *= au2kmmol;
  return 1;
}

bool int_unit_doubtful(const model& m) { return !m.opt.iintkm && m.irmax > au_int_limit; }
