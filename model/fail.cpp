/*
 * Raises the error that ends a run and renders untrusted text printable for its message.
 */
#include "model/fail.h"

void fail(std::string msg) { throw run_error{std::move(msg)}; }

std::string quoted(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string q = "'";
  size_t n = 0;
  for (unsigned char c : text) {
    // Input bytes are counted, so one \xNN escape uses one of the 60.
    if (++n > 60) {
      q += "...";
      break;
    }
    if (c >= 32 && c < 127) {
      q += static_cast<char>(c);
    } else {
      q += "\\x";
      q += hex[c >> 4];
      q += hex[c & 15];
    }
  }
  q += "'";
  return q;
}
