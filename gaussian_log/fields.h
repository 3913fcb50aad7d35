// Fixed-column fields and free-format lines, as in a Fortran formatted write.
//
// A layout is a list of fields separated by commas: Iw (integer, right-aligned
// in w columns), Fw.d (real rounded to d decimals), nX (n blanks), A (a text at
// its full length), "text" (a literal), / (line end), and a repeat count in
// front of I or F (3F12.6). Every line ends in CR LF.
#pragma once

#include <cstdint>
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
