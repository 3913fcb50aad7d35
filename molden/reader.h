// Reading a Molden file: lines, the section locator, free-format records.
//
// A line is the bytes up to the next LF; one CR right before the LF is not
// part of it, every other byte is. The last line may lack its LF. Reports of
// failed reads name the file and the line reached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line with '[' in its first 200 columns, as a label search saw it.
struct seen_line {
  uint64_t off; // where the line begins in the file
  long lineno;
  std::string head; // its first 200 columns
};

struct molden_file {
  std::string path;
  int fd = -1;                 // the open file, or -1 when reading mem
  const char* mem = nullptr;   // an in-memory file (fuzzing, tests)
  size_t memsize = 0;
  size_t mempos = 0;
  uint64_t size = 0;           // bytes in the file, as far as known
  std::vector<char> buf;       // a window of the file holding the current line
  size_t len = 0;              // bytes of buf in use
  size_t cur = 0;              // next unread byte in buf
  size_t last = 0;             // where the line last returned begins
  bool eof = false;            // nothing is left to read into buf
  long lineno = 0;             // number of the line last returned
  uint64_t base = 0;           // where buf[0] is in the file
  // What label searches have passed over, from the first line up to the
  // line beginning at seen_off (seen_lines lines): every line there that can
  // hold a label. A search from the first line looks here first and reads
  // on only from seen_off.
  std::vector<seen_line> seen;
  uint64_t seen_off = 0;
  long seen_lines = 0;
};

// Opens path for reading; a failure ends the run with a report.
void open_molden(molden_file& f, const std::string& path);
// Reads from size bytes at mem, which must outlive f; path is for reports.
void open_molden_mem(molden_file& f, const std::string& path, const char* mem, size_t size);
void close_molden(molden_file& f);

// The next line, or false at the end of the file. The view stays valid until
// the next read.
bool next_line(molden_file& f, std::string_view& line);
void rewind_molden(molden_file& f);
// Makes the next read return the line last returned again.
void step_back(molden_file& f);

// Looks for label in the first 200 columns of each line, from the first line
// when irewind is 1, else from where the file stands. Found: ifound = 1 and
// the file stands on that line. Not found: ifound = 0 and the file stays at
// its end.
void loclabel(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind);

// What a read is for, named in reports: "atom 3 of [Atoms]" (unit, idx,
// section) or "the label line of [Atoms]" (idx 0).
struct rdctx {
  const char* unit;
  long idx;
  const char* section;
};

// A read that met the end of the file; expected is the count of values the
// read was to take (0: a whole line).
[[noreturn]] void fail_eof(const molden_file& f, const rdctx& ctx, long expected);

// The same report with note as its second line.
[[noreturn]] void fail_eof_note(const molden_file& f, const std::string& note);

// A whole-line read.
std::string_view read_line(molden_file& f, const rdctx& ctx);
// A free-format read with no items: passes over one line and returns it.
std::string_view skip_record(molden_file& f, const rdctx& ctx);

// One free-format read in progress. ff_begin takes its first line; each
// item call takes the next value, going on over further lines as needed.
// A slash ends the read: the items after it keep their contents. The rest
// of the last line is passed over, since the next read begins a new line.
struct ffread {
  molden_file* f;
  rdctx ctx;
  long nitems;
  std::string_view line;
  size_t pos = 0;
  long ntaken = 0;    // values taken so far
  bool comma = false; // a comma came after the last value
  bool slash = false;
  std::string text;   // a quoted value that runs over lines
};

void ff_begin(ffread& r, molden_file& f, const rdctx& ctx, long nitems);
// ff_text gives false when a slash left the item without a value.
bool ff_text(ffread& r, std::string& out, size_t width, const char* item);
void ff_int(ffread& r, int32_t& out, const char* item);
void ff_real(ffread& r, double& out, const char* item);
// n reals into out[0..n); item names them in reports, numbered from first.
void ff_reals(ffread& r, double* out, long n, const char* item, long first = 1);

// True when the first 200 columns of line hold c / are blank or tabs only.
bool has_char200(std::string_view line, char c);
bool is_blank(std::string_view line);
