// Helpers for tests that run the library on Molden text held in memory.
#pragma once

#include "common/fail.h"
#include "molden/lines.h"
#include "molden/records.h"
#include "molden/search.h"

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <string>

// A Molden file over text; the text must outlive it.
inline molden_file mem_file(const std::string& text, const char* path = "t.molden") {
  molden_file f;
  open_molden_mem(f, path, text.data(), text.size());
  return f;
}

// Runs body, which must end the run; gives the report.
template <class F> std::string failure_of(F body) {
  try {
    body();
  } catch (const run_error& e) {
    return e.msg;
  }
  return "(no failure)";
}

// A reference for the real-number reader, written apart from it: the accepted
// forms checked character by character, then strtod in the C locale on a
// copy with the exponent letter made "e".
inline bool real_reference(const std::string& tok, double& out) {
  size_t i = 0;
  if (i < tok.size() && (tok[i] == '+' || tok[i] == '-'))
    ++i;
  std::string word;
  for (size_t k = i; k < tok.size(); ++k)
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(tok[k])));
  bool special = word == "nan" || word == "inf" || word == "infinity";
  if (!special) {
    size_t nd = 0;
    for (; i < tok.size() && std::isdigit(static_cast<unsigned char>(tok[i])); ++i)
      ++nd;
    if (i < tok.size() && tok[i] == '.')
      for (++i; i < tok.size() && std::isdigit(static_cast<unsigned char>(tok[i])); ++i)
        ++nd;
    if (nd == 0)
      return false;
    if (i < tok.size() && std::strchr("eEdD", tok[i])) {
      ++i;
      if (i < tok.size() && (tok[i] == '+' || tok[i] == '-'))
        ++i;
      size_t ne = 0;
      for (; i < tok.size() && std::isdigit(static_cast<unsigned char>(tok[i])); ++i)
        ++ne;
      if (ne == 0)
        return false;
    }
    if (i != tok.size())
      return false;
  }
  std::string t = tok;
  for (char& c : t)
    if (c == 'd' || c == 'D')
      c = 'e';
  out = std::strtod(t.c_str(), nullptr);
  return true;
}
