// Free-format records of a Molden file, and the reports of failed reads,
// which name the file, the line reached and what was being read.
#pragma once

#include "common/fail.h"
#include "molden/lines.h"

#include <cstdint>
#include <string>
#include <string_view>

// The record a read is for, named in reports: "atom 3 of [Atoms]" (record,
// number, section), or "the label line of [Atoms]" (number 0: none).
struct read_context {
  const char* record;
  int64_t number;
  const char* section;
};

// Where a report is about: "path:line: reading " and what was being read,
// "the atomic number of atom 2 of [Atoms]" (item, and item_number when above 0,
// before the record). Without a line read yet, "path: reading ...".
std::string where(const molden_file& f, const read_context& ctx, const char* item = nullptr,
                  int64_t item_number = 0);
// "path:line: ", or "path: " before the first line.
std::string where(const molden_file& f);

// A read that met the end of the file; expected is the count of values the
// read was to take (0: a whole line).
[[noreturn]] void fail_eof(const molden_file& f, const read_context& ctx, int64_t expected);
// The end-of-file report with the parts of note as its second line.
template <class... Parts>
[[noreturn]] void fail_eof_note(const molden_file& f, const Parts&... note) {
  fail("end-of-file during read, unit 10, file ", f.path, "\n", note...);
}

// A whole-line read.
std::string_view read_line(molden_file& f, const read_context& ctx);
// A free-format read with no items: passes over one line and returns it.
std::string_view skip_record(molden_file& f, const read_context& ctx);
// The lines of a section, from the line after its label line up to the next
// line with '[' in its first 200 columns (which is read too), not counting
// blank ones. The end of the file before such a line ends the run.
int64_t count_records(molden_file& f, const char* section);
// A count for the model: n when it is below INT32_MAX - room (so that room
// more numbers after it still fit), else the run ends with a report that
// the file has too many of what.
int32_t fit_count(const molden_file& f, int64_t n, int32_t room, const std::string& what);

// One free-format read in progress. begin_record takes its first line; each
// take call takes the next value, going on over further lines as needed.
// A slash ends the read: the items after it keep their contents. The rest
// of the last line is passed over, since the next read begins a new line.
struct free_read {
  molden_file* f;
  read_context ctx;
  int64_t item_count;
  std::string_view line;
  size_t pos = 0;
  int64_t taken_count = 0; // values taken so far
  bool comma = false;      // a comma came after the last value
  bool slash = false;
  std::string text; // a quoted value that runs over lines
};

void begin_record(free_read& r, molden_file& f, const read_context& ctx, int64_t item_count);
// take_text gives false when a slash left the item without a value.
bool take_text(free_read& r, std::string& out, size_t width, const char* item);
void take_int(free_read& r, int32_t& out, const char* item);
void take_real(free_read& r, double& out, const char* item);
// n reals into out[0..n); item names them in reports, numbered from first.
void take_reals(free_read& r, double* out, int64_t n, const char* item, int64_t first = 1);
