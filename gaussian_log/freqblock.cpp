#include "gaussian_log/freqblock.h"

#include <cmath>

std::vector<int32_t> select_modes(const std::vector<double>& frequencies) {
  std::vector<int32_t> written;
  for (size_t p = 0; p < frequencies.size(); ++p)
    if (frequencies[p] != 0.0)
      written.push_back(static_cast<int32_t>(p));
  return written;
}

int32_t count_blocks(int32_t written_count) {
  return static_cast<int32_t>(std::ceil(written_count / 3.0));
}

int32_t count_hp_blocks(int32_t written_count) {
  return static_cast<int32_t>(std::ceil(written_count / 5.0));
}

void write_freq_heading(channel& out) {
  write_fields(out, "A",
               {" Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering"});
  write_fields(out, "A",
               {" activities (A**4/AMU), depolarization ratios for plane and unpolarized"});
  write_fields(out, "A", {" incident light, reduced masses (AMU), force constants (mDyne/A),"});
  write_fields(out, "A", {" and normal coordinates:"});
}

namespace {

// The modes of block b of blocks of per: n of them, from written[per * b].
int block_modes(const std::vector<int32_t>& written, int32_t b, int per = 3) {
  size_t first = static_cast<size_t>(per) * static_cast<size_t>(b);
  return written.size() - first < static_cast<size_t>(per)
             ? static_cast<int>(written.size() - first)
             : per;
}

// The reduced mass of the mode at position p: as read or computed, or 0
// when there is none.
double reduced_mass_of(const model& m, int32_t p) {
  return m.reduced_masses.empty() ? 0.0 : m.reduced_masses[static_cast<size_t>(p)];
}

// Its force constant, or 0 when none was computed.
double force_constant_of(const model& m, int32_t p) {
  return m.force_constants.empty() ? 0.0 : m.force_constants[static_cast<size_t>(p)];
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
// " Red. masses --" line (the file's reduced masses, else those of the
// modes) and the " Frc consts  --" line.
void write_block_head(channel& out, const model& m, const std::vector<int32_t>& written,
                      int32_t b) {
  int n = block_modes(written, b);
  const int32_t* pos = written.data() + 3 * static_cast<size_t>(b);
  for (int q = 0; q < n; ++q)
    put_i(out, 23, 3 * b + q + 1);
  write_free(out);
  for (int q = 0; q < n; ++q) {
    put_x(out, 22);
    put_a(out, "A");
  }
  write_free(out);

  double f[3], ir[3], rm[3], fc[3];
  for (int q = 0; q < n; ++q) {
    f[q] = m.frequencies[static_cast<size_t>(pos[q])];
    ir[q] = m.intensities[static_cast<size_t>(pos[q])];
    rm[q] = reduced_mass_of(m, pos[q]);
    fc[q] = force_constant_of(m, pos[q]);
  }
  write_value_line(out, " Frequencies --", f, n);
  if (m.opt.compat) {
    write_value_line(out, " Red. masses --", rm, n);
    write_value_line(out, " Frc consts  --", fc, n);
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
void write_block_row(channel& out, const model& m, const std::vector<int32_t>& written, int32_t b,
                     int32_t a) {
  int n = block_modes(written, b);
  const int32_t* pos = written.data() + 3 * static_cast<size_t>(b);
  size_t per = 3 * static_cast<size_t>(m.atom_count);
  char row[6 + 4 + 3 * (2 + 3 * 7)];
  char* p = fmt_i_at(row, 6, a + 1, &out);
  p = fmt_i_at(p, 4, m.atomic_numbers[static_cast<size_t>(a)], &out);
  for (int q = 0; q < n; ++q) {
    const double* d =
        m.displacements.data() + per * static_cast<size_t>(pos[q]) + 3 * static_cast<size_t>(a);
    *p++ = ' ';
    *p++ = ' ';
    p = fmt_f_at(p, 7, 2, d[0], &out);
    p = fmt_f_at(p, 7, 2, d[1], &out);
    p = fmt_f_at(p, 7, 2, d[2], &out);
  }
  out.buf.append(row, static_cast<size_t>(p - row));
  end_line(out);
}

// The five-decimal blocks, as Gaussian writes them for freq=hpmodes. The
// columns are those of a Gaussian 16 log with freq=hpmodes (repository
// cclib/cclib, data/Gaussian/basicGaussian16/dvb_ir.out), and they are
// where the readers of these blocks look: cclib (cclib/cclib,
// cclib/parser/gaussianparser.py: the atom number in columns 5-10, the
// values after column 16), Jmol (BobHanson/Jmol-SwingJS,
// src/org/jmol/adapter/readers/quantum/GaussianReader.java: the values in
// fields of ten from column 24, the value lines after column 22); Open Babel
// (openbabel/openbabel, src/formats/gaussformat.cpp) passes over them.
//                            1         2         3         4
//                            A         A         A         A
//        Frequencies ---   655.4321  655.4321 1381.2050 2401.7788
//     Reduced masses ---    12.8800   12.8800   15.9900   12.8800
//    Force constants ---     3.2600    3.2600   17.9728   43.7756
//     IR Intensities ---    30.1234   30.1234    0.0000  612.3456
//  Coord Atom Element:
// Mode numbers 18X, I10 each; labels 18X, then 9X, "A" each; the value
// lines a label of 23 characters, then F10.4 each. The reduced masses and
// force constants are in the compatible layout only, as in the ordinary
// blocks.
void write_hp_block_head(channel& out, const model& m, const std::vector<int32_t>& written,
                         int32_t b) {
  int n = block_modes(written, b, 5);
  const int32_t* pos = written.data() + 5 * static_cast<size_t>(b);
  put_x(out, 18);
  for (int q = 0; q < n; ++q)
    put_i(out, 10, 5 * b + q + 1);
  end_line(out);
  put_x(out, 18);
  for (int q = 0; q < n; ++q) {
    put_x(out, 9);
    put_a(out, "A");
  }
  end_line(out);

  double v[4][5];
  for (int q = 0; q < n; ++q) {
    v[0][q] = m.frequencies[static_cast<size_t>(pos[q])];
    v[1][q] = reduced_mass_of(m, pos[q]);
    v[2][q] = force_constant_of(m, pos[q]);
    v[3][q] = m.intensities[static_cast<size_t>(pos[q])];
  }
  const char* label[4] = {"       Frequencies --- ", "    Reduced masses --- ",
                          "   Force constants --- ", "    IR Intensities --- "};
  for (int k = 0; k < 4; ++k) {
    if ((k == 1 || k == 2) && !m.opt.compat)
      continue;
    put_a(out, label[k]);
    for (int q = 0; q < n; ++q)
      put_f(out, 10, 4, v[k][q]);
    end_line(out);
  }
  write_fields(out, "A", {" Coord Atom Element:"});
}

// I4, I6, I6, 7X, then F10.5 for each mode: the coordinate (1 x, 2 y, 3 z),
// the atom, its atomic number and the displacements.
//    2     1     6          0.00000   0.88000   0.00000   0.00000
void write_hp_block_row(channel& out, const model& m, const std::vector<int32_t>& written,
                        int32_t b, int32_t a, int c) {
  int n = block_modes(written, b, 5);
  const int32_t* pos = written.data() + 5 * static_cast<size_t>(b);
  size_t per = 3 * static_cast<size_t>(m.atom_count);
  char row[4 + 6 + 6 + 7 + 5 * 10];
  char* p = fmt_i_at(row, 4, c + 1, &out);
  p = fmt_i_at(p, 6, a + 1, &out);
  p = fmt_i_at(p, 6, m.atomic_numbers[static_cast<size_t>(a)], &out);
  for (int k = 0; k < 7; ++k)
    *p++ = ' ';
  for (int q = 0; q < n; ++q) {
    size_t at = per * static_cast<size_t>(pos[q]) + 3 * static_cast<size_t>(a) + c;
    p = fmt_f_at(p, 10, 5, m.displacements[at], &out);
  }
  out.buf.append(row, static_cast<size_t>(p - row));
  end_line(out);
}
