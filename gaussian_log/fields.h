// Fixed-column fields and free-format lines, as in a Fortran formatted write.
//
// A layout is a list of fields separated by commas: Iw (integer, right-aligned
// in w columns), Fw.d (real rounded to d decimals), nX (n blanks), A (a text at
// its full length), "text" (a literal), / (line end), and a repeat count in
// front of I or F (3F12.6). Every line ends in CR LF.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

// The console or the output file. buf holds what is not yet written; open is
// set while a non-advancing write has left the current line unfinished.
struct channel {
  int fd = -1;           // -1: the bytes stay in buf (a text being built)
  bool discard = false;  // drop what is flushed (a sink for fuzzing)
  bool lineflush = false; // flush at every line end (the console)
  bool open = false;
  std::string buf;
  std::string name; // for the report when a write fails
};

// One value for a data field of a layout.
struct fval {
  char kind; // 'i', 'r' or 't'
  int64_t i = 0;
  double r = 0;
  std::string_view t;
  fval(int v) : kind('i'), i(v) {}
  fval(double v) : kind('r'), r(v) {}
  fval(const char* v) : kind('t'), t(v) {}
  fval(std::string_view v) : kind('t'), t(v) {}
  fval(const std::string& v) : kind('t'), t(v) {}
};

// Writes values in layout. With advancing false the line stays open.
void write_fields(channel& ch, std::string_view layout, std::initializer_list<fval> values,
                  bool advancing = true);
// A free-format write: one blank and text on a line of its own.
void write_free(channel& ch, std::string_view text);
// A free-format write with no items: a line holding one blank, or, on an open
// line, just the line end.
void write_free(channel& ch);

// The single fields, appending exactly w characters to out.
void fmt_i(std::string& out, int w, int64_t v);
void fmt_f(std::string& out, int w, int d, double v);
// The same F field by the general path alone (std::to_chars of the exact
// value); fmt_f gives the same bytes by a faster route where it can.
void fmt_f_exact(std::string& out, int w, int d, double v);

// The same I and F fields written at p, which must have room for w bytes
// (w at most 64); each gives p + w. Rows are built with these and appended
// to a channel whole.
char* fmt_i_at(char* p, int w, int64_t v);
inline char* fmt_f_at(char* p, int w, int d, double v);
// fmt_f_at by the general path, for the values its integer route leaves.
char* fmt_f_exact_at(char* p, int w, int d, double v);

// Field pieces on a channel; the line stays open until end_line.
inline void put_i(channel& ch, int w, int64_t v) { fmt_i(ch.buf, w, v), ch.open = true; }
inline void put_f(channel& ch, int w, int d, double v) { fmt_f(ch.buf, w, d, v), ch.open = true; }
inline void put_x(channel& ch, int n) { ch.buf.append(static_cast<size_t>(n), ' '), ch.open = true; }
inline void put_a(channel& ch, std::string_view t) { ch.buf.append(t), ch.open = true; }
void end_line(channel& ch);

// Writes out what buf holds when it has grown large (files) or at once
// (lineflush channels); a failed write ends the run.
void flush(channel& ch);
inline void maybe_flush(channel& ch) {
  if (ch.buf.size() >= (1u << 20))
    flush(ch);
}
// flush without failing; gives false on an error.
bool try_flush(channel& ch);

inline constexpr double fmt_p10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
inline constexpr uint64_t fmt_p10i[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
inline constexpr char fmt_pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
inline constexpr double fmt_lim[] = {4e15 / 1e0, 4e15 / 1e1, 4e15 / 1e2, 4e15 / 1e3, 4e15 / 1e4,
                                     4e15 / 1e5, 4e15 / 1e6, 4e15 / 1e7, 4e15 / 1e8, 4e15 / 1e9};

// Integer route: t = |v| * 10^d carries an error of at most half an ulp, so
// rounding t to the nearest integer gives the digits of the exact value
// unless t lies within that error of a halfway point. Those values, and
// anything large, odd or too wide for the field, take the general route.
// Inline so that rows with constant widths get straight-line code.
inline char* fmt_f_at(char* p, int w, int d, double v) {
  double a = std::fabs(v);
  if (d >= 1 && d <= 9 && a < fmt_lim[d]) {
    double t = a * fmt_p10[d];
    // floor: 0 <= t < 2^52; signed conversions are single instructions
    int64_t fl = static_cast<int64_t>(t);
    double frac = t - static_cast<double>(fl);
    double off = frac - 0.5;
    if (std::fabs(off) > t * 0x1p-52) {
      uint64_t r = static_cast<uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
      uint64_t ip = r / fmt_p10i[d], fp = r % fmt_p10i[d];
      int n = d + 2 + (v < 0 ? 1 : 0); // the point, one integer digit, the sign
      for (uint64_t x = ip; x >= 10; x /= 10)
        ++n;
      if (n <= w) {
        // Blanks, then right to left: the decimals, the point, the integer
        // digits (at least a 0), the sign. -0.001 is "-0.00", as the
        // general path writes it.
        std::memset(p, ' ', static_cast<size_t>(w));
        char* q = p + w;
        int k = d;
        for (; k >= 2; k -= 2) { // two decimals at a time
          q -= 2;
          std::memcpy(q, fmt_pairs + 2 * (fp % 100), 2);
          fp /= 100;
        }
        if (k)
          *--q = static_cast<char>('0' + fp);
        *--q = '.';
        do {
          *--q = static_cast<char>('0' + ip % 10);
          ip /= 10;
        } while (ip != 0);
        // The sign's place holds '-' or stays blank, without a branch:
        // signs vary at random. A full field without a sign has no place.
        if (q > p)
          q[-1] = v < 0 ? '-' : ' ';
        return p + w;
      }
    }
  }
  return fmt_f_exact_at(p, w, d, v);
}
