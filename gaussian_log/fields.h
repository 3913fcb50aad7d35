// Fixed-column fields and free-format lines, as in a Fortran formatted write.
//
// A layout is a list of fields separated by commas: Iw (integer, right-aligned
// in w columns), Fw.d (real rounded to d decimals), nX (n blanks), A (a text at
// its full length), "text" (a literal), / (line end), and a repeat count in
// front of I or F (3F12.6). Every line ends in CR LF. A value too wide for its
// field is written as asterisks over the field's width.
//
// The writers only append to a channel's buffer; the caller writes the
// buffer out where it belongs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The text of the console or of the output file, not yet written out. open
// is set while a non-advancing write has left the current line unfinished.
// The channel also counts the lines it has ended and the fields written as
// asterisks, and keeps the line of the first such field, so that the run
// can say where the output holds values that did not fit.
struct channel {
  bool open = false;
  std::string buf;
  int64_t lines_ended = 0;
  int64_t overflow_count = 0;      // fields written as asterisks
  int64_t first_overflow_line = 0; // the line (from 1) of the first of them; 0 when none
};

// Counts one field written as asterisks on the current line of ch.
void note_overflow(channel& ch);

// One value for a data field of a layout.
enum class value_kind { integer, real, text };
struct field_value {
  value_kind kind;
  int64_t integer = 0;
  double real = 0;
  std::string_view text;
  field_value(int v) : kind(value_kind::integer), integer(v) {}
  field_value(double v) : kind(value_kind::real), real(v) {}
  field_value(const char* v) : kind(value_kind::text), text(v) {}
  field_value(std::string_view v) : kind(value_kind::text), text(v) {}
  field_value(const std::string& v) : kind(value_kind::text), text(v) {}
};

// Writes values in layout. With advancing false the line stays open.
void write_fields(channel& ch, std::string_view layout, std::initializer_list<field_value> values,
                  bool advancing = true);
// A free-format write: one blank and text on a line of its own.
void write_free(channel& ch, std::string_view text);
// A free-format write with no items: a line holding one blank, or, on an open
// line, just the line end.
void write_free(channel& ch);

// The single fields, appending exactly w characters to out. A field written
// as asterisks is counted on note, when given, as on the line that note has
// open.
void fmt_i(std::string& out, int w, int64_t v, channel* note = nullptr);
void fmt_f(std::string& out, int w, int d, double v, channel* note = nullptr);
// The same F field by the general route alone (fixed_chars of the exact
// value); fmt_f gives the same bytes by a faster route where it can.
void fmt_f_exact(std::string& out, int w, int d, double v);

// The same I and F fields written at p, which must have room for w bytes;
// each gives p + w. Rows of many fields are built with these and appended
// whole.
char* fmt_i_at(char* p, int w, int64_t v, channel* note = nullptr);
inline char* fmt_f_at(char* p, int w, int d, double v, channel* note = nullptr);

// Field pieces on a channel; the line stays open until end_line.
void put_i(channel& ch, int w, int64_t v);
void put_f(channel& ch, int w, int d, double v);
void put_x(channel& ch, int n);
void put_a(channel& ch, std::string_view t);
void end_line(channel& ch);

// fmt_f_at, inline so that rows with constant widths get straight-line code.
#include "gaussian_log/fields_detail.h"
