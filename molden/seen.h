// What label searches have seen of a Molden file, so that a search from the
// first line need not read the file again up to where earlier searches got.
//
// It remembers, for the part of the file from its first line up to off (a
// line start, nlines lines in), every line with a '[' in its first 200
// columns: where it begins, its number and those 200 columns. Every label
// the reader looks for begins with '[', and a label counts only where it
// lies within a line's first 200 columns, so the first line that holds such
// a label is either one of these lines or lies at or after off. The file is
// read as it was when opened; the reader relies on that everywhere (it
// counts lines on one pass and reads them on the next).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct seen_line {
  uint64_t off; // where the line begins in the file
  long lineno;
  std::string head; // its first 200 columns
};

struct seen_lines {
  std::vector<seen_line> lines;
  uint64_t off = 0;
  long nlines = 0;
};

// True when label, which must begin with '[', lies in a line seen; off and
// lineno then say where that line begins and its number.
bool seen_find(const seen_lines& s, std::string_view label, uint64_t& off, long& lineno);
// A search has read line (number lineno) from at to next. Noted when it
// continues what was seen, while fewer than a few thousand lines are noted
// and the offsets stay within what a seek can reach.
void seen_note(seen_lines& s, uint64_t at, uint64_t next, long lineno, std::string_view line);
// The same for text, whole lines (each ended by LF, CR LF taken as one end)
// from at on, after line lineno: a search has passed over them at once.
// Gives the count of those lines.
size_t seen_note_text(seen_lines& s, uint64_t at, long lineno, std::string_view text);
