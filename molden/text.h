// Small text helpers shared by the Molden readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The columns of a line that count: labels are looked for, section ends
// told and text items cut within a line's first 200 characters.
constexpr size_t ncols = 200;

inline char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when a and b are the same text but for the case of ASCII letters.
inline bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i]))
      return false;
  return true;
}

// The count of LFs in the n bytes at b, eight bytes at a time: a label search
// counts the lines it passes over, often most of the file, and this is
// several times faster than a loop over the bytes.
inline size_t count_lf(const char* b, size_t n) {
  const uint64_t ones = 0x0101010101010101ULL, low7 = 0x7f7f7f7f7f7f7f7fULL;
  size_t c = 0;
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
    c += static_cast<size_t>((acc * 0x0001000100010001ULL) >> 48);
  }
  for (; i < n; ++i)
    c += b[i] == '\n';
  return c;
}
