#include "common/fail.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of s (no
// overlong forms, no surrogates, nothing past U+10FFFF); 0 when there is
// none.
size_t utf8_length(std::string_view s) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = at(0);
  size_t n = c < 0x80                 ? 1
             : c >= 0xc2 && c <= 0xdf ? 2
             : c >= 0xe0 && c <= 0xef ? 3
             : c >= 0xf0 && c <= 0xf4 ? 4
                                      : 0;
  if (n == 0 || n > s.size())
    return 0;
  for (size_t i = 1; i < n; ++i)
    if ((at(i) & 0xc0) != 0x80)
      return 0;
  if (n == 3 && ((c == 0xe0 && at(1) < 0xa0) || (c == 0xed && at(1) >= 0xa0)))
    return 0; // overlong, or a surrogate
  if (n == 4 && ((c == 0xf0 && at(1) < 0x90) || (c == 0xf4 && at(1) >= 0x90)))
    return 0; // overlong, or past U+10FFFF
  return n;
}

std::string quoted_upto(std::string_view text, size_t maxchars) {
  static const char hex[] = "0123456789abcdef";
  std::string q = "'";
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++chars) {
    if (chars == maxchars) {
      q += "...";
      break;
    }
    size_t n = utf8_length(text.substr(i));
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The C0 and C1 control characters and DEL move the cursor, ring or
    // change the terminal's state: shown as their bytes, as is what is no
    // UTF-8.
    bool control = n == 1 ? (c < 32 || c == 127)
                          : n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
    if (n == 0 || control) {
      size_t k = n == 0 ? 1 : n;
      for (size_t j = i; j < i + k; ++j) {
        unsigned char b = static_cast<unsigned char>(text[j]);
        q += "\\x";
        q += hex[b >> 4];
        q += hex[b & 15];
      }
      i += k;
    } else {
      q.append(text, i, n);
      i += n;
    }
  }
  q += "'";
  return q;
}

} // namespace

std::string quoted(std::string_view text) { return quoted_upto(text, std::string_view::npos); }

std::string quoted_value(std::string_view text) { return quoted_upto(text, 60); }
