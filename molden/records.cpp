#include "molden/records.h"

#include "common/fail.h"
#include "molden/numbers.h"

#include <climits>

namespace {

std::string num(int64_t v) { return std::to_string(v); }

[[noreturn]] void fail_item(const free_read& r, const std::string& what, const char* item,
                            int64_t item_number) {
  fail(where(*r.f, r.ctx, item, item_number), ": ", what);
}

bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Moves the read to the next byte that is not a blank or a tab, going on
// over lines that end first; the end of the file ends the run.
void to_next_value(free_read& r) {
  for (;;) {
    const char* b = r.line.data();
    size_t len = r.line.size(), pos = r.pos;
    while (pos < len && (b[pos] == ' ' || b[pos] == '\t'))
      ++pos;
    r.pos = pos;
    if (pos < len)
      return;
    if (!next_line(*r.f, r.line))
      fail_eof(*r.f, r.ctx, r.item_count);
    r.pos = 0;
  }
}

// A value has been taken, ending at end.
void took_value(free_read& r, size_t end) {
  r.pos = end;
  r.comma = false;
  ++r.taken_count;
}

// Takes the next value of the read into tok; false when a slash ends it.
bool next_value(free_read& r, std::string_view& tok, bool& isquoted, const char* item,
                int64_t item_number) {
  if (r.slash)
    return false;
  char c = 0;
  for (;;) {
    to_next_value(r);
    c = r.line[r.pos];
    if (c == ',') {
      if (r.taken_count == 0 || r.comma)
        fail_item(r, "empty value at ','", item, item_number);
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
  size_t end = r.pos;
  if (isquoted) {
    // Runs to the matching mark, over lines if need be; a doubled mark
    // stands for one.
    r.text.clear();
    ++end;
    for (;;) {
      size_t k = r.line.find(c, end);
      if (k == std::string_view::npos) {
        r.text.append(r.line.substr(end));
        if (!next_line(*r.f, r.line))
          fail_eof(*r.f, r.ctx, r.item_count);
        end = 0;
        continue;
      }
      r.text.append(r.line.substr(end, k - end));
      end = k + 1;
      if (end < r.line.size() && r.line[end] == c) {
        r.text += c;
        ++end;
        continue;
      }
      break;
    }
    if (end < r.line.size() && !is_sep(r.line[end]))
      fail_item(r, "text after the closing quote mark", item, item_number);
    tok = r.text;
  } else {
    while (end < r.line.size() && !is_sep(r.line[end]))
      ++end;
    tok = r.line.substr(r.pos, end - r.pos);
  }
  took_value(r, end);
  return true;
}

} // namespace

std::string where(const molden_file& f) {
  return f.path + (f.line_number > 0 ? ":" + num(f.line_number) : std::string()) + ": ";
}

std::string where(const molden_file& f, const read_context& ctx, const char* item,
                  int64_t item_number) {
  std::string s = where(f) + "reading ";
  if (item) {
    s += item;
    if (item_number > 0)
      s += " " + num(item_number);
    s += " of ";
  }
  s += ctx.record;
  if (ctx.number > 0)
    s += " " + num(ctx.number);
  return s + " of " + ctx.section;
}

void fail_eof(const molden_file& f, const read_context& ctx, int64_t expected) {
  if (expected == 0)
    fail_eof_note(f, where(f, ctx));
  fail_eof_note(f, where(f, ctx), ": expected ", expected, expected == 1 ? " value" : " values");
}

std::string_view read_line(molden_file& f, const read_context& ctx) {
  std::string_view line;
  if (!next_line(f, line))
    fail_eof(f, ctx, 0);
  return line;
}

std::string_view skip_record(molden_file& f, const read_context& ctx) { return read_line(f, ctx); }

int32_t fit_count(const molden_file& f, int64_t n, int32_t room, const std::string& what) {
  if (n >= static_cast<int64_t>(INT32_MAX) - room)
    fail(f.path, ": too many ", what);
  return static_cast<int32_t>(n);
}

int64_t count_records(molden_file& f, const char* section) {
  int64_t n = 0;
  for (;;) {
    std::string_view line;
    if (!next_line(f, line))
      fail_eof_note(f, where(f), "the file ends inside ", section,
                    ", where another section label must follow its last line");
    if (has_char_in_columns(line, '['))
      return n;
    if (!is_blank(line))
      ++n;
  }
}

void begin_record(free_read& r, molden_file& f, const read_context& ctx, int64_t item_count) {
  r.f = &f;
  r.ctx = ctx;
  r.item_count = item_count;
  r.pos = 0;
  r.taken_count = 0;
  r.comma = r.slash = false;
  if (!next_line(f, r.line))
    fail_eof(f, ctx, item_count);
}

bool take_text(free_read& r, std::string& out, size_t width, const char* item) {
  std::string_view tok;
  bool q;
  if (!next_value(r, tok, q, item, 0))
    return false;
  out.assign(tok.substr(0, width));
  return true;
}

void take_int(free_read& r, int32_t& out, const char* item) {
  std::string_view tok;
  bool q;
  if (next_value(r, tok, q, item, 0) && (q || !parse_int(tok, out)))
    fail_item(r, "cannot read " + quoted_value(tok) + " as an integer", item, 0);
}

void take_real(free_read& r, double& out, const char* item) {
  std::string_view tok;
  bool q;
  if (next_value(r, tok, q, item, 0) && (q || !parse_real(tok, out)))
    fail_item(r, "cannot read " + quoted_value(tok) + " as a real number", item, 0);
}

void take_reals(free_read& r, double* out, int64_t n, const char* item, int64_t first) {
  std::string_view tok;
  bool q;
  for (int64_t k = 0; k < n; ++k) {
    // The usual value, plain fixed-point ended by a blank, a tab or the line
    // end, is converted where it stands; anything else (a comma, a slash, a
    // quote, an exponent, many digits) takes the full route.
    if (!r.slash) {
      to_next_value(r);
      const char* b = r.line.data();
      double v;
      size_t e = r.pos + scan_fixed(b + r.pos, b + r.line.size(), v);
      // b[size] is readable too (the buffer keeps bytes after its data);
      // the test has no branches of its own, the line end varies.
      char after = b[e];
      bool ends = (e == r.line.size()) | (after == ' ') | (after == '\t');
      if (e != r.pos && ends) {
        out[k] = v;
        took_value(r, e);
        continue;
      }
    }
    if (!next_value(r, tok, q, item, first + k))
      return;
    if (q || !parse_real(tok, out[k]))
      fail_item(r, "cannot read " + quoted_value(tok) + " as a real number", item, first + k);
  }
}
