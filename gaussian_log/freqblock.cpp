#include "gaussian_log/freqblock.h"

#include <cmath>

std::vector<int32_t> select_modes(const std::vector<double>& freq) {
  std::vector<int32_t> sel;
  for (size_t p = 0; p < freq.size(); ++p)
    if (freq[p] != 0.0)
      sel.push_back(static_cast<int32_t>(p));
  return sel;
}

namespace {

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

//                       1                      2                      3
//                       A                      A                      A
//  Frequencies --    655.4321               655.4321              1381.2050
//  IR Inten    --     30.1234                30.1234                 0.0000
//   Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z  
//      1   6     0.00   0.88   0.00     0.88   0.00   0.00     0.00   0.00   0.00
// Mode numbers I23; labels 22X, "A"; atom rows I6, I4, 2X, 3F7.2 for the
// first mode and 2X, 3F7.2 for each further one.
void write_block(channel& out, const model& m, const int32_t* pos, int32_t first, int n) {
  for (int q = 0; q < n; ++q)
    put_i(out, 23, first + q);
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
  if (m.opt.icompat) {
    write_value_line(out, " Red. masses --", zero, n);
    write_value_line(out, " Frc consts  --", zero, n);
  }
  write_value_line(out, " IR Inten    --", ir, n);

  put_a(out, "  Atom  AN      X      Y      Z  ");
  for (int q = 1; q < n; ++q)
    put_a(out, "      X      Y      Z  ");
  write_free(out);

  size_t per = 3 * static_cast<size_t>(m.natm);
  const double* col[3];
  for (int q = 0; q < n; ++q)
    col[q] = m.vibmode.data() + per * static_cast<size_t>(pos[q]);
  // Each row is built in row and appended whole: most of the output is here.
  char row[6 + 4 + 3 * (2 + 3 * 7)];
  for (int32_t a = 0; a < m.natm; ++a) {
    char* p = fmt_i_at(row, 6, a + 1);
    p = fmt_i_at(p, 4, m.atmeleidx[static_cast<size_t>(a)]);
    for (int q = 0; q < n; ++q) {
      const double* d = col[q] + 3 * static_cast<size_t>(a);
      *p++ = ' ';
      *p++ = ' ';
      p = fmt_f_at(p, 7, 2, d[0]);
      p = fmt_f_at(p, 7, 2, d[1]);
      p = fmt_f_at(p, 7, 2, d[2]);
    }
    put_a(out, std::string_view(row, static_cast<size_t>(p - row)));
    write_free(out);
  }
}

} // namespace

void write_freq_block(channel& out, const model& m) {
  write_fields(out, "A", {" Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering"});
  write_fields(out, "A", {" activities (A**4/AMU), depolarization ratios for plane and unpolarized"});
  write_fields(out, "A", {" incident light, reduced masses (AMU), force constants (mDyne/A),"});
  write_fields(out, "A", {" and normal coordinates:"});

  std::vector<int32_t> sel = select_modes(m.freq);
  int32_t nvib = static_cast<int32_t>(sel.size());
  int32_t nblock = static_cast<int32_t>(std::ceil(nvib / 3.0));
  for (int32_t b = 0; b < nblock; ++b) {
    int32_t first = 3 * b;
    int n = nvib - first < 3 ? static_cast<int>(nvib - first) : 3;
    write_block(out, m, sel.data() + first, first + 1, n);
  }
}
