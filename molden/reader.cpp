#include "molden/reader.h"

#include "model/fail.h"
#include "molden/numbers.h"
#include "molden/text.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// One byte stays readable after the data, so that the byte after a line's
// last one can be looked at without a test of the line's end.
const size_t pad = 1;

std::string num(int64_t v) { return std::to_string(v); }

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
  if (!f.fp) {
    got = f.memsize - f.mempos < room ? f.memsize - f.mempos : room;
    std::memcpy(f.buf.data() + f.len, f.mem + f.mempos, got);
    f.mempos += got;
  } else {
    errno = 0;
    got = std::fread(f.buf.data() + f.len, 1, room, f.fp);
    if (got == 0 && std::ferror(f.fp))
      fail("cannot read " + quoted(f.path) + ": " + std::strerror(errno ? errno : EIO));
  }
  if (got == 0) {
    f.eof = true;
    return false;
  }
  f.len += got;
  return true;
}

[[noreturn]] void fail_item(const ffread& r, const std::string& what, const char* item,
                            int64_t itemno) {
  fail(where(*r.f, r.ctx, item, itemno) + ": " + what);
}

// The position of the first byte from pos on that is not a blank or a tab,
// or len.
size_t skip_blanks(const char* b, size_t pos, size_t len) {
  while (pos < len && (b[pos] == ' ' || b[pos] == '\t'))
    ++pos;
  return pos;
}

bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Takes the next value of the read into tok; false when a slash ends it.
bool ff_next(ffread& r, std::string_view& tok, bool& isquoted, const char* item, int64_t itemno) {
  if (r.slash)
    return false;
  char c = 0;
  for (;;) {
    r.pos = skip_blanks(r.line.data(), r.pos, r.line.size());
    if (r.pos == r.line.size()) {
      if (!next_line(*r.f, r.line))
        fail_eof(*r.f, r.ctx, r.nitems);
      r.pos = 0;
      continue;
    }
    c = r.line[r.pos];
    if (c == ',') {
      if (r.ntaken == 0 || r.comma)
        fail_item(r, "empty value at ','", item, itemno);
      r.comma = true;
      ++r.pos;
      continue;
    }
    if (c == '/') {
      r.slash = true;
      return false;
    }
    break;
  }
  isquoted = c == '\'' || c == '"';
  if (isquoted) {
    // Runs to the matching mark, over lines if need be; a doubled mark
    // stands for one.
    r.text.clear();
    ++r.pos;
    for (;;) {
      size_t k = r.line.find(c, r.pos);
      if (k == std::string_view::npos) {
        r.text.append(r.line.substr(r.pos));
        if (!next_line(*r.f, r.line))
          fail_eof(*r.f, r.ctx, r.nitems);
        r.pos = 0;
        continue;
      }
      r.text.append(r.line.substr(r.pos, k - r.pos));
      r.pos = k + 1;
      if (r.pos < r.line.size() && r.line[r.pos] == c) {
        r.text += c;
        ++r.pos;
        continue;
      }
      break;
    }
    if (r.pos < r.line.size() && !is_sep(r.line[r.pos]))
      fail_item(r, "text after the closing quote mark", item, itemno);
    tok = r.text;
  } else {
    size_t start = r.pos;
    while (r.pos < r.line.size() && !is_sep(r.line[r.pos]))
      ++r.pos;
    tok = r.line.substr(start, r.pos - start);
  }
  r.comma = false;
  ++r.ntaken;
  return true;
}

} // namespace

void open_molden(molden_file& f, const std::string& path, std::FILE* fp, uint64_t size) {
  f = molden_file();
  f.path = path;
  f.fp = fp;
  f.size = size;
}

void open_molden_mem(molden_file& f, const std::string& path, const char* mem, size_t size) {
  f = molden_file();
  f.path = path;
  f.mem = mem;
  f.memsize = size;
  f.size = size;
}

void close_molden(molden_file& f) {
  if (f.fp)
    std::fclose(f.fp);
  f.fp = nullptr;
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
      f.base += start;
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
  ++f.lineno;
  if (lf && end > start && f.buf[end - 1] == '\r')
    --end;
  line = std::string_view(f.buf.data() + start, end - start);
  return true;
}

namespace {

// Goes to the line beginning at off, with lines lines before it.
void seek_molden(molden_file& f, uint64_t off, long lines) {
  if (f.fp) {
    if (off > static_cast<uint64_t>(LONG_MAX) ||
        std::fseek(f.fp, static_cast<long>(off), SEEK_SET) != 0)
      fail("cannot rewind " + quoted(f.path) + ": " + std::strerror(errno));
  } else {
    f.mempos = off < f.memsize ? static_cast<size_t>(off) : f.memsize;
  }
  f.base = off;
  f.len = f.cur = f.last = 0;
  f.eof = false;
  f.lineno = lines;
}

// The search from where the file stands, line by line.
void search_lines(molden_file& f, std::string_view label, int32_t& ifound) {
  std::string_view line;
  while (next_line(f, line)) {
    if (line.substr(0, ncols).find(label) != std::string_view::npos) {
      step_back(f);
      ifound = 1;
      return;
    }
  }
  ifound = 0;
}

// The last LF of the n bytes at b, or null.
const char* last_lf(const char* b, size_t n) {
  while (n > 0)
    if (b[--n] == '\n')
      return b + n;
  return nullptr;
}

// search_lines with the whole lines already in the buffer searched at once
// rather than line by line: a search often passes over the whole file,
// and this takes a tenth less time on a large one. A label holds no CR or
// LF, so a match lies within one line, and it counts when it ends within
// the line's first 200 columns. The lines passed over are counted and
// noted for later searches.
void search_buffered(molden_file& f, std::string_view label, int32_t& ifound) {
  for (;;) {
    const char* b = f.buf.data() + f.cur;
    const char* lastlf = last_lf(b, f.len - f.cur);
    if (lastlf && !label.empty()) {
      std::string_view whole(b, static_cast<size_t>(lastlf - b) + 1);
      size_t stop = whole.size(); // the start of the label's line, or the end
      for (size_t k = whole.find(label); k != std::string_view::npos;
           k = whole.find(label, k + 1)) {
        const char* lf = last_lf(b, k);
        size_t start = lf ? static_cast<size_t>(lf - b) + 1 : 0;
        if (k - start + label.size() <= ncols) {
          stop = start;
          break;
        }
      }
      f.lineno += static_cast<long>(
          seen_note_text(f.seen, f.base + f.cur, f.lineno, whole.substr(0, stop)));
      f.cur += stop;
      if (stop < whole.size()) {
        f.last = f.cur; // standing on that line
        ifound = 1;
        return;
      }
    }
    // One line the usual way: it reads on, or finds the end of the file.
    uint64_t at = f.base + f.cur;
    std::string_view line;
    if (!next_line(f, line))
      break;
    if (line.substr(0, ncols).find(label) != std::string_view::npos) {
      step_back(f);
      ifound = 1;
      return;
    }
    seen_note(f.seen, at, f.base + f.cur, f.lineno, line);
  }
  ifound = 0;
}

} // namespace

void rewind_molden(molden_file& f) { seek_molden(f, 0, 0); }

void step_back(molden_file& f) {
  f.cur = f.last;
  --f.lineno;
}

bool has_char200(std::string_view line, char c) {
  return std::memchr(line.data(), c, line.size() < ncols ? line.size() : ncols) != nullptr;
}

bool is_blank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t')
      return false;
  return true;
}

void loclabel(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind) {
  if (irewind == 1) {
    uint64_t off = 0;
    long lineno = 0;
    if (label.empty() || label[0] != '[') {
      rewind_molden(f); // what was seen tells nothing of this label
    } else if (seen_find(f.seen, label, off, lineno)) {
      seek_molden(f, off, lineno - 1); // standing on that line
      ifound = 1;
      return;
    } else {
      // Not before f.seen.off: read on from there.
      seek_molden(f, f.seen.off, f.seen.nlines);
    }
  }
  search_buffered(f, label, ifound);
}

void loclabel_plain(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind) {
  if (irewind == 1)
    rewind_molden(f);
  search_lines(f, label, ifound);
}

std::string where(const molden_file& f) {
  return f.path + (f.lineno > 0 ? ":" + num(f.lineno) : std::string()) + ": ";
}

std::string where(const molden_file& f, const rdctx& ctx, const char* item, int64_t itemno) {
  std::string s = where(f) + "reading ";
  if (item) {
    s += item;
    if (itemno > 0)
      s += " " + num(itemno);
    s += " of ";
  }
  s += ctx.record;
  if (ctx.idx > 0)
    s += " " + num(ctx.idx);
  return s + " of " + ctx.section;
}

void fail_eof_note(const molden_file& f, const std::string& note) {
  fail("end-of-file during read, unit 10, file " + f.path + "\n" + note);
}

void fail_eof(const molden_file& f, const rdctx& ctx, int64_t expected) {
  std::string note = where(f, ctx);
  if (expected > 0)
    note += ": expected " + num(expected) + (expected == 1 ? " value" : " values");
  fail_eof_note(f, note);
}

std::string_view read_line(molden_file& f, const rdctx& ctx) {
  std::string_view line;
  if (!next_line(f, line))
    fail_eof(f, ctx, 0);
  return line;
}

std::string_view skip_record(molden_file& f, const rdctx& ctx) { return read_line(f, ctx); }

int32_t fit_count(const molden_file& f, int64_t n, int32_t room, const std::string& what) {
  if (n >= static_cast<int64_t>(INT32_MAX) - room)
    fail(f.path + ": too many " + what);
  return static_cast<int32_t>(n);
}

int64_t count_records(molden_file& f, const char* section) {
  int64_t n = 0;
  for (;;) {
    std::string_view line;
    if (!next_line(f, line))
      fail_eof_note(f, where(f) + "the file ends inside " + section +
                           ", where another section label must follow its last line");
    if (has_char200(line, '['))
      return n;
    if (!is_blank(line))
      ++n;
  }
}

void ff_begin(ffread& r, molden_file& f, const rdctx& ctx, int64_t nitems) {
  r.f = &f;
  r.ctx = ctx;
  r.nitems = nitems;
  r.pos = 0;
  r.ntaken = 0;
  r.comma = r.slash = false;
  if (!next_line(f, r.line))
    fail_eof(f, ctx, nitems);
}

bool ff_text(ffread& r, std::string& out, size_t width, const char* item) {
  std::string_view tok;
  bool q;
  if (!ff_next(r, tok, q, item, 0))
    return false;
  out.assign(tok.substr(0, width));
  return true;
}

void ff_int(ffread& r, int32_t& out, const char* item) {
  std::string_view tok;
  bool q;
  if (ff_next(r, tok, q, item, 0) && (q || !parse_int(tok, out)))
    fail_item(r, "cannot read " + quoted_value(tok) + " as an integer", item, 0);
}

void ff_real(ffread& r, double& out, const char* item) {
  std::string_view tok;
  bool q;
  if (ff_next(r, tok, q, item, 0) && (q || !parse_real(tok, out)))
    fail_item(r, "cannot read " + quoted_value(tok) + " as a real number", item, 0);
}

void ff_reals(ffread& r, double* out, int64_t n, const char* item, int64_t first) {
  std::string_view tok;
  bool q;
  for (int64_t k = 0; k < n; ++k) {
    // The usual value, plain fixed-point ended by a blank, a tab or the line
    // end, is converted where it stands; anything else (a comma, a slash, a
    // quote, an exponent, many digits, the line's end) takes the full route.
    // Lines that end go on to the next, as in ff_next.
    if (!r.slash) {
      const char* b = r.line.data();
      size_t len = r.line.size(), pos = r.pos;
      for (;;) {
        pos = skip_blanks(b, pos, len);
        if (pos < len)
          break;
        if (!next_line(*r.f, r.line))
          fail_eof(*r.f, r.ctx, r.nitems);
        r.pos = pos = 0;
        b = r.line.data();
        len = r.line.size();
      }
      double v;
      size_t used = scan_fixed(b + pos, b + len, v);
      size_t e = pos + used;
      // b[len] is readable too (the buffer keeps bytes after its data);
      // the test has no branches of its own, the line end varies.
      char after = b[e];
      bool ends = (e == len) | (after == ' ') | (after == '\t');
      if (used != 0 && ends) {
        out[k] = v;
        r.pos = e;
        r.comma = false;
        ++r.ntaken;
        continue;
      }
    }
    if (!ff_next(r, tok, q, item, first + k))
      return;
    if (q || !parse_real(tok, out[k]))
      fail_item(r, "cannot read " + quoted_value(tok) + " as a real number", item, first + k);
  }
}
