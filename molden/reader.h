// Reading a Molden file: lines, the section locator, free-format records.
//
// A line is the bytes up to the next LF; one CR right before the LF is not
// part of it, every other byte is. The last line may lack its LF. Reports of
// failed reads name the file and the line reached.
#pragma once

#include "molden/seen.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The read buffer grows by this much at a time.
constexpr size_t molden_chunk = 1 << 20;

struct molden_file {
  std::string path;
  std::FILE* fp = nullptr;   // the open file, or null when reading mem
  const char* mem = nullptr; // an in-memory file (fuzzing, tests)
  size_t memsize = 0;
  size_t mempos = 0;
  uint64_t size = 0;     // bytes in the file; 0 when not known
  std::vector<char> buf; // a window of the file holding the current line
  size_t len = 0;        // bytes of buf in use
  size_t cur = 0;        // next unread byte in buf
  size_t last = 0;       // where the line last returned begins
  bool eof = false;      // nothing is left to read into buf
  long lineno = 0;       // number of the line last returned
  uint64_t base = 0;     // where buf[0] is in the file
  seen_lines seen;       // what label searches have passed over
};

// Reads the open file fp (size bytes, 0 when not known), which f closes;
// path is for reports.
void open_molden(molden_file& f, const std::string& path, std::FILE* fp, uint64_t size);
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
// its end. A search from the first line starts from what earlier searches
// have seen (molden/seen.h).
void loclabel(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind);
// The same search reading every line, without what was seen: the reference
// that loclabel must agree with.
void loclabel_plain(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind);

// The record a read is for, named in reports: "atom 3 of [Atoms]" (record,
// idx, section), or "the label line of [Atoms]" (idx 0: no number).
struct rdctx {
  const char* record;
  long idx;
  const char* section;
};

// Where a report is about: "path:line: reading " and what was being read,
// "the atomic number of atom 2 of [Atoms]" (item, and itemno when above 0,
// before the record). Without a line read yet, "path: reading ...".
std::string where(const molden_file& f, const rdctx& ctx, const char* item = nullptr,
                  int64_t itemno = 0);
// "path:line: ", or "path: " before the first line.
std::string where(const molden_file& f);

// A read that met the end of the file; expected is the count of values the
// read was to take (0: a whole line).
[[noreturn]] void fail_eof(const molden_file& f, const rdctx& ctx, int64_t expected);
// The end-of-file report with note as its second line.
[[noreturn]] void fail_eof_note(const molden_file& f, const std::string& note);

// A whole-line read.
std::string_view read_line(molden_file& f, const rdctx& ctx);
// A free-format read with no items: passes over one line and returns it.
std::string_view skip_record(molden_file& f, const rdctx& ctx);
// The lines of a section, from the line after its label line up to the next
// line with '[' in its first 200 columns (which is read too), not counting
// blank ones. The end of the file before such a line ends the run.
int64_t count_records(molden_file& f, const char* section);
// A count for the model: n when it is below INT32_MAX - room (so that room
// more numbers after it still fit), else the run ends with a report that
// the file has too many of what.
int32_t fit_count(const molden_file& f, int64_t n, int32_t room, const std::string& what);

// One free-format read in progress. ff_begin takes its first line; each
// item call takes the next value, going on over further lines as needed.
// A slash ends the read: the items after it keep their contents. The rest
// of the last line is passed over, since the next read begins a new line.
struct ffread {
  molden_file* f;
  rdctx ctx;
  int64_t nitems;
  std::string_view line;
  size_t pos = 0;
  int64_t ntaken = 0; // values taken so far
  bool comma = false; // a comma came after the last value
  bool slash = false;
  std::string text; // a quoted value that runs over lines
};

void ff_begin(ffread& r, molden_file& f, const rdctx& ctx, int64_t nitems);
// ff_text gives false when a slash left the item without a value.
bool ff_text(ffread& r, std::string& out, size_t width, const char* item);
void ff_int(ffread& r, int32_t& out, const char* item);
void ff_real(ffread& r, double& out, const char* item);
// n reals into out[0..n); item names them in reports, numbered from first.
void ff_reals(ffread& r, double* out, int64_t n, const char* item, int64_t first = 1);

// True when the first 200 columns of line hold c / are blank or tabs only.
bool has_char200(std::string_view line, char c);
bool is_blank(std::string_view line);
