#include "molden/lines.h"

#include "common/fail.h"
#include "common/text.h"

#include <cstring>

namespace {

// One byte stays readable after the data, so that the byte after a line's
// last one can be looked at without a test of the line's end.
const size_t pad = 1;

// Reads more of the file into buf behind len; false when nothing is left.
bool fill(molden_file& f) {
  if (f.eof)
    return false;
  if (f.len + pad >= f.buf.size()) {
    // A small file needs no more than its size and a byte to see the end:
    // a full chunk would be zeroed for nothing.
    size_t first =
        f.size > 0 && f.size < molden_chunk ? static_cast<size_t>(f.size) + 1 : molden_chunk;
    f.buf.resize(f.buf.empty() ? first + pad : f.buf.size() * 2);
  }
  size_t room = f.buf.size() - pad - f.len;
  size_t got = 0;
  if (f.fd == no_file) {
    got = f.mem_size - f.mem_pos < room ? f.mem_size - f.mem_pos : room;
    std::memcpy(f.buf.data() + f.len, f.mem + f.mem_pos, got);
    f.mem_pos += got;
  } else {
    std::string why;
    int64_t k = os_read(f.fd, f.buf.data() + f.len, room, why);
    if (k < 0)
      fail("cannot read ", quoted(f.path), ": ", why);
    got = static_cast<size_t>(k);
  }
  if (got == 0) {
    f.eof = true;
    return false;
  }
  f.len += got;
  return true;
}

} // namespace

void open_molden(molden_file& f, const std::string& path, os_file fd, uint64_t size) {
  f = molden_file();
  f.path = path;
  f.fd = fd;
  f.size = size;
}

void open_molden_mem(molden_file& f, const std::string& path, const char* mem, size_t size) {
  f = molden_file();
  f.path = path;
  f.mem = mem;
  f.mem_size = size;
  f.size = size;
}

void close_molden(molden_file& f) {
  if (f.fd != no_file)
    os_close_read(f.fd);
  f.fd = no_file;
  f.buf = std::vector<char>();
}

bool next_line(molden_file& f, std::string_view& line) {
  size_t start = f.cur;
  size_t scan = start;
  const char* lf = nullptr;
  for (;;) {
    if (scan < f.len) {
      lf = static_cast<const char*>(std::memchr(f.buf.data() + scan, '\n', f.len - scan));
      if (lf)
        break;
    }
    // Keep the unfinished line: move it to the front, then read on.
    if (start > 0) {
      std::memmove(f.buf.data(), f.buf.data() + start, f.len - start);
      f.len -= start;
      scan -= start;
      f.cur = start = 0;
    }
    scan = f.len;
    if (!fill(f))
      break;
  }
  if (!lf && start == f.len) {
    // The end of the file. cur may point past the moved data; keep it at
    // the end so that a further call finds nothing again.
    f.cur = f.len;
    return false;
  }
  size_t end = lf ? static_cast<size_t>(lf - f.buf.data()) : f.len;
  f.cur = lf ? end + 1 : end;
  f.last = start;
  ++f.line_number;
  if (lf && end > start && f.buf[end - 1] == '\r')
    --end;
  line = std::string_view(f.buf.data() + start, end - start);
  return true;
}

void rewind_molden(molden_file& f) {
  if (f.fd == no_file) {
    f.mem_pos = 0;
  } else {
    std::string why;
    if (!os_seek(f.fd, 0, why))
      fail("cannot rewind ", quoted(f.path), ": ", why);
  }
  f.len = f.cur = f.last = 0;
  f.eof = false;
  f.line_number = 0;
}

void step_back(molden_file& f) {
  f.cur = f.last;
  --f.line_number;
}

bool has_char_in_columns(std::string_view line, char c) {
  return std::memchr(line.data(), c,
                     line.size() < significant_columns ? line.size() : significant_columns) !=
         nullptr;
}

bool is_blank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t')
      return false;
  return true;
}
