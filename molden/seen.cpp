#include "molden/seen.h"

#include <climits>
#include <cstring>

namespace {

// A file with very many lines that could hold labels is searched by reading.
const size_t maxseen = 4096;

} // namespace

bool seen_find(const seen_lines& s, std::string_view label, uint64_t& off, long& lineno) {
  for (const seen_line& l : s.lines) {
    if (l.head.find(label) != std::string::npos) {
      off = l.off;
      lineno = l.lineno;
      return true;
    }
  }
  return false;
}

void seen_note(seen_lines& s, uint64_t at, uint64_t next, long lineno, std::string_view line) {
  if (at != s.off || s.lines.size() >= maxseen || next > static_cast<uint64_t>(LONG_MAX))
    return;
  size_t n = line.size() < 200 ? line.size() : 200;
  if (std::memchr(line.data(), '[', n))
    s.lines.push_back(seen_line{at, lineno, std::string(line.substr(0, n))});
  s.off = next;
  s.nlines = lineno;
}
