#include "molden/seen.h"

#include "molden/text.h"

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
  size_t n = line.size() < ncols ? line.size() : ncols;
  if (std::memchr(line.data(), '[', n))
    s.lines.push_back(seen_line{at, lineno, std::string(line.substr(0, n))});
  s.off = next;
  s.nlines = lineno;
}

size_t seen_note_text(seen_lines& s, uint64_t at, long lineno, std::string_view text) {
  if (at != s.off || s.lines.size() >= maxseen)
    return count_lf(text.data(), text.size());
  if (at + text.size() > static_cast<uint64_t>(LONG_MAX)) {
    // Near what a seek reaches (a 32-bit offset): line by line.
    size_t lines = 0;
    for (size_t pos = 0; pos < text.size(); ++lines) {
      size_t end = text.find('\n', pos);
      size_t stop = end > pos && text[end - 1] == '\r' ? end - 1 : end;
      seen_note(s, at + pos, at + end + 1, ++lineno, text.substr(pos, stop - pos));
      pos = end + 1;
    }
    return lines;
  }
  // From one '[' to the next; the lines between are only counted.
  size_t counted = 0; // text before this is counted into lines
  size_t lines = 0;
  size_t k = 0;
  while (k < text.size()) {
    size_t q = text.find('[', k);
    if (q == std::string_view::npos)
      break;
    size_t lf = text.rfind('\n', q);
    size_t start = lf == std::string_view::npos || lf < counted ? counted : lf + 1;
    lines += count_lf(text.data() + counted, start - counted);
    counted = start;
    size_t end = text.find('\n', q); // text ends in LF
    k = end + 1;
    if (q - start >= ncols)
      continue;
    if (s.lines.size() >= maxseen) {
      s.off = at + start; // seen up to this line only
      s.nlines = lineno + static_cast<long>(lines);
      return lines + count_lf(text.data() + counted, text.size() - counted);
    }
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    size_t n = stop - start < ncols ? stop - start : ncols;
    s.lines.push_back(seen_line{at + start, lineno + static_cast<long>(lines) + 1,
                                std::string(text.substr(start, n))});
  }
  lines += count_lf(text.data() + counted, text.size() - counted);
  s.off = at + text.size();
  s.nlines = lineno + static_cast<long>(lines);
  return lines;
}
