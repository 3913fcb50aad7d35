// Small text helpers shared by the Molden readers.
#pragma once

#include <cstddef>
#include <string_view>

// The columns of a line that count: labels are looked for, section ends
// told and text items cut within a line's first 200 characters.
constexpr size_t significant_columns = 200;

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
