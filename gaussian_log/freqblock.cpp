#include "gaussian_log/freqblock.h"

#include <cmath>

std::vector<int32_t> select_modes(const std::vector<double>& freq) {
  std::vector<int32_t> sel;
  for (size_t p = 0; p < freq.size(); ++p)
    if (freq[p] != 0.0)
      sel.push_back(static_cast<int32_t>(p));
  return sel;
}

int32_t count_blocks(int32_t nvib) { return static_cast<int32_t>(std::ceil(nvib / 3.0)); }

void write_freq_heading(channel& out) {
  write_fields(out, "A",
               {" Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering"});
  write_fields(out, "A",
               {" activities (A**4/AMU), depolarization ratios for plane and unpolarized"});
  write_fields(out, "A", {" incident light, reduced masses (AMU), force constants (mDyne/A),"});
  write_fields(out, "A", {" and normal coordinates:"});
}

namespace {

// The modes of block b: n of them, from sel[3b].
int block_modes(const std::vector<int32_t>& sel, int32_t b) {
  size_t first = 3 * static_cast<size_t>(b);
  return sel.size() - first < 3 ? static_cast<int>(sel.size() - first) : 3;
}

// " Frequencies --", F12.4 for the first mode, 11X, F12.4 for each further one.
void write_value_line(channel& out, const char* label, const double* v, int n) {
  put_a(out, label);
  put_f(out, 12, 4, v[0]);
  for (int q = 1; q < n; ++q) {
    put_x(out, 11);
    put_f(out, 12, 4, v[q]);
  }
  write_free(out);
}

} // namespace

//                       1                      2                      3
//                       A                      A                      A
//  Frequencies --    655.4321               655.4321              1381.2050
//  IR Inten    --     30.1234                30.1234                 0.0000
//   Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z  (2 blanks)
// Mode numbers I23; labels 22X, "A". The compatible layout adds the
// " Red. masses --" and " Frc consts  --" lines, all zero.
void write_block_head(channel& out, const model& m, const std::vector<int32_t>& sel, int32_t b) {
  int n = block_modes(sel, b);
  const int32_t* pos = sel.data() + 3 * static_cast<size_t>(b);
  for (int q = 0; q < n; ++q)
    put_i(out, 23, 3 * b + q + 1);
  write_free(out);
  for (int q = 0; q < n; ++q) {
    put_x(out, 22);
    put_a(out, "A");
  }
  write_free(out);

  double f[3], ir[3], zero[3] = {0, 0, 0};
  for (int q = 0; q < n; ++q) {
    f[q] = m.freq[static_cast<size_t>(pos[q])];
    ir[q] = m.IR[static_cast<size_t>(pos[q])];
  }
  write_value_line(out, " Frequencies --", f, n);
  if (m.opt.compat) {
    write_value_line(out, " Red. masses --", zero, n);
    write_value_line(out, " Frc consts  --", zero, n);
  }
  write_value_line(out, " IR Inten    --", ir, n);

  put_a(out, "  Atom  AN      X      Y      Z  ");
  for (int q = 1; q < n; ++q)
    put_a(out, "      X      Y      Z  ");
  write_free(out);
}

// I6, I4, 2X, 3F7.2 for the first mode, 2X, 3F7.2 for each further one:
//      1   6     0.00   0.88   0.00     0.88   0.00   0.00     0.00   0.00   0.00
// Built in a row buffer and appended whole: most of the output is here.
void write_block_row(channel& out, const model& m, const std::vector<int32_t>& sel, int32_t b,
                     int32_t a) {
  int n = block_modes(sel, b);
  const int32_t* pos = sel.data() + 3 * static_cast<size_t>(b);
  size_t per = 3 * static_cast<size_t>(m.natm);
  char row[6 + 4 + 3 * (2 + 3 * 7)];
  char* p = fmt_i_at(row, 6, a + 1, &out);
  p = fmt_i_at(p, 4, m.atmeleidx[static_cast<size_t>(a)], &out);
  for (int q = 0; q < n; ++q) {
    const double* d =
        m.vibmode.data() + per * static_cast<size_t>(pos[q]) + 3 * static_cast<size_t>(a);
    *p++ = ' ';
    *p++ = ' ';
    p = fmt_f_at(p, 7, 2, d[0], &out);
    p = fmt_f_at(p, 7, 2, d[1], &out);
    p = fmt_f_at(p, 7, 2, d[2], &out);
  }
  out.buf.append(row, static_cast<size_t>(p - row));
  end_line(out);
}
