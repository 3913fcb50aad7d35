#include "gaussian_log/fields.h"

#include "common/decimal.h"

#include <cmath>
#include <cstring>

namespace {

void stars(std::string& out, int w) { out.append(static_cast<size_t>(w), '*'); }

// Places a rounded F value in w columns. core is the digits with their
// point, "0.xxx" when the integer part is 0; the sign is added here. The
// leading 0 is dropped when it does not fit, and an overfull field becomes
// asterisks.
void place_f(std::string& out, int w, bool neg, const char* core, size_t len, bool zeroint) {
  size_t need = len + (neg ? 1 : 0);
  if (zeroint && need > static_cast<size_t>(w) && len > 2) {
    ++core; // ".xxx": no room for the leading 0
    --len;
    --need;
  }
  if (need > static_cast<size_t>(w))
    return stars(out, w);
  out.append(static_cast<size_t>(w) - need, ' ');
  if (neg)
    out += '-';
  out.append(core, len);
}

// NaN and the infinities: the long word, the short one, or asterisks.
void fmt_nonfinite(std::string& out, int w, double v) {
  std::string_view t = std::isnan(v) ? "NaN" : v < 0 ? "-Infinity" : "Infinity";
  if (t.size() > static_cast<size_t>(w) && !std::isnan(v))
    t = v < 0 ? "-Inf" : "Inf";
  if (t.size() > static_cast<size_t>(w))
    return stars(out, w);
  out.append(static_cast<size_t>(w) - t.size(), ' ');
  out += t;
}

} // namespace

void note_overflow(channel& ch) {
  if (ch.overflow_count++ == 0)
    ch.first_overflow_line = ch.lines_ended + 1;
}

char* fmt_i_at(char* p, int w, int64_t v, channel* note) {
  char tmp[24];
  char* e = tmp + sizeof tmp;
  char* q = e;
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    *--q = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0)
    *--q = '-';
  int n = static_cast<int>(e - q);
  if (n > w) {
    std::memset(p, '*', static_cast<size_t>(w));
    if (note)
      note_overflow(*note);
  } else {
    std::memset(p, ' ', static_cast<size_t>(w - n));
    std::memcpy(p + (w - n), q, static_cast<size_t>(n));
  }
  return p + w;
}

void fmt_i(std::string& out, int w, int64_t v, channel* note) {
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(w));
  fmt_i_at(&out[at], w, v, note);
}

void fmt_f_exact(std::string& out, int w, int d, double v) {
  if (!std::isfinite(v))
    return fmt_nonfinite(out, w, v);
  bool neg = v < 0; // -0.0 is written without a sign
  double a = std::fabs(v);
  // A value with more than w+1 integer digits cannot fit; this also keeps
  // the digits below within the buffer.
  if (w > 300 || d > 100 || a >= std::pow(10.0, w + 1))
    return stars(out, w);
  char tmp[512];
  char* end = fixed_chars(tmp, tmp + sizeof tmp - 1, a, d);
  if (d == 0) // F5.0 of 3 is "   3."
    *end++ = '.';
  bool zeroint = tmp[0] == '0';
  place_f(out, w, neg, tmp, static_cast<size_t>(end - tmp), zeroint && d > 0);
}

// A field that fits never begins with an asterisk; one that does not is
// all asterisks, whichever route wrote them.
char* fmt_f_exact_at(char* p, int w, int d, double v, channel* note) {
  std::string s;
  fmt_f_exact(s, w, d, v);
  if (note && !s.empty() && s[0] == '*')
    note_overflow(*note);
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

void fmt_f(std::string& out, int w, int d, double v, channel* note) {
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(w));
  fmt_f_at(&out[at], w, d, v, note);
}

void put_i(channel& ch, int w, int64_t v) {
  fmt_i(ch.buf, w, v, &ch);
  ch.open = true;
}

void put_f(channel& ch, int w, int d, double v) {
  fmt_f(ch.buf, w, d, v, &ch);
  ch.open = true;
}

void put_x(channel& ch, int n) {
  ch.buf.append(static_cast<size_t>(n), ' ');
  ch.open = true;
}

void put_a(channel& ch, std::string_view t) {
  ch.buf.append(t);
  ch.open = true;
}

void end_line(channel& ch) {
  ch.buf += "\r\n";
  ch.open = false;
  ++ch.lines_ended;
}

void write_free(channel& ch, std::string_view text) {
  if (!ch.open)
    ch.buf += ' ';
  ch.buf += text;
  end_line(ch);
}

void write_free(channel& ch) {
  if (!ch.open)
    ch.buf += ' ';
  end_line(ch);
}

namespace {

int read_num(std::string_view s, size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    n = n * 10 + (s[i++] - '0');
  return n;
}

} // namespace

void write_fields(channel& ch, std::string_view layout, std::initializer_list<field_value> values,
                  bool advancing) {
  const field_value* val = values.begin();
  size_t i = 0;
  while (i < layout.size()) {
    char c = layout[i];
    if (c == ' ' || c == ',') {
      ++i;
    } else if (c == '"') {
      // A literal without its closing mark runs to the end of the layout.
      size_t end = layout.find('"', i + 1);
      if (end == std::string_view::npos)
        end = layout.size();
      put_a(ch, layout.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '/') {
      end_line(ch);
      ++i;
    } else if (c == 'A') {
      if (val == values.end())
        break;
      put_a(ch, (val++)->text);
      ++i;
    } else {
      int k = read_num(layout, i); // repeat count, or the n of nX
      if (i == layout.size())
        break; // a count with no field after it
      char kind = layout[i++];
      if (kind == 'X') {
        put_x(ch, k);
        continue;
      }
      int w = read_num(layout, i);
      int d = 0;
      if (kind == 'F' && i < layout.size() && layout[i] == '.')
        d = read_num(layout, ++i);
      bool stop = false;
      for (int n = 0; n < (k ? k : 1); ++n) {
        if (val == values.end()) {
          stop = true;
          break;
        }
        const field_value& v = *val++;
        if (kind == 'I')
          put_i(ch, w, v.integer);
        else
          put_f(ch, w, d, v.kind == value_kind::integer ? static_cast<double>(v.integer) : v.real);
      }
      if (stop)
        break;
    }
  }
  ch.open = true;
  if (advancing)
    end_line(ch);
}
