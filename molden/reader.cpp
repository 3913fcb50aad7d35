#include "molden/reader.h"

#include "model/fail.h"
#include "molden/numbers.h"
#include "molden/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t chunk = 1 << 20;
const size_t pad = 8;

std::string num(long v) { return std::to_string(v); }

std::string describe(const rdctx& ctx) {
  if (ctx.idx == 0)
    return std::string(ctx.unit) + " of " + ctx.section;
  return std::string("reading ") + ctx.unit + " " + num(ctx.idx) + " of " + ctx.section;
}

// Reads more of the file into buf behind len; false when nothing is left.
bool fill(molden_file& f) {
  if (f.eof)
    return false;
  // pad bytes stay readable after the data so that a number can be read a
  // word at a time up to the end of its line.
  if (f.len + pad >= f.buf.size()) {
    // A small file needs no more than its size and a byte to see the end:
    // a full chunk would be zeroed for nothing.
    size_t first = f.size > 0 && f.size < chunk ? static_cast<size_t>(f.size) + 1 : chunk;
    f.buf.resize(f.buf.empty() ? first + pad : f.buf.size() * 2);
  }
  size_t room = f.buf.size() - pad - f.len;
  size_t got = 0;
  if (f.fd < 0) {
    got = f.memsize - f.mempos < room ? f.memsize - f.mempos : room;
    std::memcpy(f.buf.data() + f.len, f.mem + f.mempos, got);
    f.mempos += got;
  } else {
    for (;;) {
      ssize_t n = read(f.fd, f.buf.data() + f.len, room);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        fail("cannot read " + quoted(f.path) + ": " + std::strerror(errno));
      got = static_cast<size_t>(n);
      break;
    }
  }
  if (got == 0) {
    f.eof = true;
    return false;
  }
  f.len += got;
  return true;
}

[[noreturn]] void fail_item(const ffread& r, const std::string& what, const char* item,
                            long itemno) {
  std::string where = item;
  if (itemno > 0)
    where += " " + num(itemno);
  where += std::string(" of ") + r.ctx.unit + " " + num(r.ctx.idx) + " in " + r.ctx.section;
  fail(r.f->path + ":" + num(r.f->lineno) + ": " + what + " (" + where + ")");
}

// The last LF of the n bytes at b, or null.
const char* last_lf(const char* b, size_t n) {
  while (n > 0)
    if (b[--n] == '\n')
      return b + n;
  return nullptr;
}

// The count of LFs in the n bytes at b, eight bytes at a time: a label search
// counts the lines it passes over, often most of the file.
long count_lf(const char* b, size_t n) {
  const uint64_t ones = 0x0101010101010101ULL, low7 = 0x7f7f7f7f7f7f7f7fULL;
  long c = 0;
  size_t i = 0;
  while (n - i >= 8) {
    // Up to 255 words into per-byte counts, then their sum.
    size_t words = (n - i) / 8 < 255 ? (n - i) / 8 : 255;
    uint64_t acc = 0;
    for (size_t w = 0; w < words; ++w, i += 8) {
      uint64_t x;
      std::memcpy(&x, b + i, 8);
      x ^= ones * '\n'; // LF bytes become 0
      // The high bit of each byte of y is set where that byte of x is not 0.
      uint64_t y = ((x & low7) + low7) | x;
      acc += (~y >> 7) & ones;
    }
    acc = (acc & 0x00ff00ff00ff00ffULL) + ((acc >> 8) & 0x00ff00ff00ff00ffULL);
    c += static_cast<long>((acc * 0x0001000100010001ULL) >> 48);
  }
  for (; i < n; ++i)
    c += b[i] == '\n';
  return c;
}

// The count of blanks and tabs at the front of the 8 bytes at p (a
// little-endian word), without a branch per byte: the counts vary from
// value to value and would be mispredicted.
size_t blanks8(const char* p) {
  const uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL, high = 0x8080808080808080ULL;
  uint64_t x;
  std::memcpy(&x, p, 8);
  uint64_t s = x ^ 0x2020202020202020ULL, t = x ^ 0x0909090909090909ULL;
  // The high bit of a byte of each is set where that byte is 0, that is,
  // where the byte of x is a blank / a tab.
  uint64_t zs = ~(((s & low7) + low7) | s) & high;
  uint64_t zt = ~(((t & low7) + low7) | t) & high;
  uint64_t other = ~(zs | zt) & high;
  if (other == 0)
    return 8;
  // The lowest set bit is bit 8n+7; the multiply brings n to the top byte.
  return static_cast<size_t>((((other & (0 - other)) >> 7) * 0x0001020304050607ULL) >> 56);
}

// The position of the first byte from pos on that is not a blank or a tab,
// or len; bytes up to readable may be read.
size_t skip_blanks(const char* b, size_t pos, size_t len, const char* readable) {
  while (pos < len) {
    if (!little_endian() || readable - (b + pos) < 8) {
      while (pos < len && (b[pos] == ' ' || b[pos] == '\t'))
        ++pos;
      return pos;
    }
    size_t k = blanks8(b + pos);
    if (k > len - pos)
      k = len - pos;
    pos += k;
    if (k < 8)
      return pos;
  }
  return pos;
}

bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Takes the next value of the read into tok; false when a slash ends it.
bool ff_next(ffread& r, std::string_view& tok, bool& isquoted, const char* item, long itemno) {
  if (r.slash)
    return false;
  char c = 0;
  for (;;) {
    while (r.pos < r.line.size() && (r.line[r.pos] == ' ' || r.line[r.pos] == '\t'))
      ++r.pos;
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

void open_molden(molden_file& f, const std::string& path) {
  f = molden_file();
  f.path = path;
  // O_NONBLOCK: opening a pipe that no one writes to returns at once (and
  // is refused below); on a regular file it changes nothing.
  f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (f.fd < 0)
    fail("cannot open " + quoted(path) + ": " + std::strerror(errno));
  struct stat st;
  if (fstat(f.fd, &st) == 0) {
    if (S_ISDIR(st.st_mode))
      fail("cannot read " + quoted(path) + ": " + std::strerror(EISDIR));
    // A device or a pipe may never end (/dev/zero) and cannot be read
    // twice, which the section search needs.
    if (!S_ISREG(st.st_mode))
      fail("cannot read " + quoted(path) + ": not a regular file");
    f.size = static_cast<uint64_t>(st.st_size);
  }
}

void open_molden_mem(molden_file& f, const std::string& path, const char* mem, size_t size) {
  f = molden_file();
  f.path = path;
  f.mem = mem;
  f.memsize = size;
  f.size = size;
}

void close_molden(molden_file& f) {
  if (f.fd >= 0)
    close(f.fd);
  f.fd = -1;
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
  if (f.fd >= 0) {
    if (lseek(f.fd, static_cast<off_t>(off), SEEK_SET) != static_cast<off_t>(off))
      fail("cannot rewind " + quoted(f.path) + ": " + std::strerror(errno));
  } else {
    f.mempos = off < f.memsize ? static_cast<size_t>(off) : f.memsize;
  }
  f.base = off;
  f.len = f.cur = f.last = 0;
  f.eof = false;
  f.lineno = lines;
}

// A file with very many lines that could hold labels is searched by reading.
const size_t maxseen = 4096;

// Notes the lines that can hold a label among the whole lines at the read
// position, when the searches have seen the file up to there; gives the
// count of LFs in text either way.
long note_lines(molden_file& f, std::string_view text) {
  const char* b = text.data();
  size_t n = text.size();
  if (f.base + f.cur != f.seen_off || f.seen.size() >= maxseen)
    return count_lf(b, n);
  long lfs = 0;     // LFs before counted
  size_t counted = 0;
  size_t k = 0;
  while (k < n) {
    const char* q = static_cast<const char*>(std::memchr(b + k, '[', n - k));
    if (!q)
      break;
    size_t at = static_cast<size_t>(q - b);
    const char* lf = last_lf(b + counted, at - counted);
    size_t start = lf ? static_cast<size_t>(lf - b) + 1 : counted;
    lfs += count_lf(b + counted, start - counted);
    counted = start;
    size_t end = static_cast<size_t>(static_cast<const char*>(std::memchr(q, '\n', n - at)) - b);
    k = end + 1;
    if (at - start >= 200)
      continue;
    if (f.seen.size() >= maxseen) {
      // Seen up to this line only.
      f.seen_off = f.base + f.cur + start;
      f.seen_lines = f.lineno + lfs;
      return lfs + count_lf(b + counted, n - counted);
    }
    size_t stop = end > start && b[end - 1] == '\r' ? end - 1 : end;
    size_t width = stop - start < 200 ? stop - start : 200;
    f.seen.push_back(seen_line{f.base + f.cur + start, f.lineno + lfs + 1,
                               std::string(b + start, width)});
  }
  lfs += count_lf(b + counted, n - counted);
  f.seen_off = f.base + f.cur + n;
  f.seen_lines = f.lineno + lfs;
  return lfs;
}

} // namespace

void rewind_molden(molden_file& f) { seek_molden(f, 0, 0); }

void step_back(molden_file& f) {
  f.cur = f.last;
  --f.lineno;
}

bool has_char200(std::string_view line, char c) {
  return std::memchr(line.data(), c, line.size() < 200 ? line.size() : 200) != nullptr;
}

bool is_blank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t')
      return false;
  return true;
}

void loclabel(molden_file& f, std::string_view label, int32_t& ifound, int32_t irewind) {
  if (irewind == 1) {
    // A label begins with '[': the lines seen so far tell whether it comes
    // before seen_off, and where.
    if (!label.empty() && label[0] == '[' && f.seen_off > 0) {
      for (const seen_line& s : f.seen) {
        if (s.head.find(label) != std::string::npos) {
          seek_molden(f, s.off, s.lineno - 1); // standing on that line
          ifound = 1;
          return;
        }
      }
      seek_molden(f, f.seen_off, f.seen_lines);
    } else {
      rewind_molden(f);
    }
  }
  for (;;) {
    // The whole lines already in the buffer are searched at once rather than
    // line by line: a search often passes over the whole file. A label
    // holds no CR or LF, so a match lies within one line, and it counts
    // when it ends within the line's first 200 columns.
    const char* b = f.buf.data() + f.cur;
    size_t avail = f.len - f.cur;
    const char* lastlf = last_lf(b, avail);
    if (lastlf && !label.empty()) {
      std::string_view whole(b, static_cast<size_t>(lastlf - b) + 1);
      size_t stop = whole.size(); // the start of the label's line, or the end
      for (size_t k = whole.find(label); k != std::string_view::npos;
           k = whole.find(label, k + 1)) {
        const char* lf = last_lf(b, k);
        size_t start = lf ? static_cast<size_t>(lf - b) + 1 : 0;
        if (k - start + label.size() <= 200) {
          stop = start;
          break;
        }
      }
      f.lineno += note_lines(f, whole.substr(0, stop));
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
    if (line.substr(0, 200).find(label) != std::string_view::npos) {
      step_back(f);
      ifound = 1;
      return;
    }
    if (at == f.seen_off && f.seen.size() < maxseen) {
      if (has_char200(line, '['))
        f.seen.push_back(seen_line{at, f.lineno, std::string(line.substr(0, 200))});
      f.seen_off = f.base + f.cur;
      f.seen_lines = f.lineno;
    }
  }
  ifound = 0;
}

void fail_eof_note(const molden_file& f, const std::string& note) {
  fail("end-of-file during read, unit 10, file " + f.path + "\n" + note);
}

void fail_eof(const molden_file& f, const rdctx& ctx, long expected) {
  std::string note = "line " + num(f.lineno) + ": " + describe(ctx);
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

void ff_begin(ffread& r, molden_file& f, const rdctx& ctx, long nitems) {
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
    fail_item(r, "cannot read " + quoted(tok) + " as an integer", item, 0);
}

void ff_real(ffread& r, double& out, const char* item) {
  std::string_view tok;
  bool q;
  if (ff_next(r, tok, q, item, 0) && (q || !parse_real(tok, out)))
    fail_item(r, "cannot read " + quoted(tok) + " as a real number", item, 0);
}

void ff_reals(ffread& r, double* out, long n, const char* item, long first) {
  std::string_view tok;
  bool q;
  for (long k = 0; k < n; ++k) {
    // The usual value, plain fixed-point ended by a blank, a tab or the line
    // end, is converted where it stands; anything else (a comma, a slash, a
    // quote, an exponent, many digits, the line's end) takes the full route.
    // Lines that end go on to the next, as in ff_next.
    if (!r.slash) {
      const char* b = r.line.data();
      const char* readable = r.f->buf.data() + r.f->buf.size();
      size_t len = r.line.size(), pos = r.pos;
      for (;;) {
        pos = skip_blanks(b, pos, len, readable);
        if (pos < len)
          break;
        if (!next_line(*r.f, r.line))
          fail_eof(*r.f, r.ctx, r.nitems);
        r.pos = pos = 0;
        b = r.line.data();
        len = r.line.size();
      }
      double v;
      size_t used = scan_fixed(b + pos, b + len, v, readable);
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
      fail_item(r, "cannot read " + quoted(tok) + " as a real number", item, first + k);
  }
}
