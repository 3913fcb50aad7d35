// Helpers for tests that run the library on Molden text held in memory.
#pragma once

#include "model/fail.h"
#include "molden/reader.h"

#include <string>

// A Molden file over text; the text must outlive it.
inline molden_file mem_file(const std::string& text, const char* path = "t.molden") {
  molden_file f;
  open_molden_mem(f, path, text.data(), text.size());
  return f;
}

// Runs body, which must end the run; gives the report.
template <class F> std::string failure_of(F body) {
  fail_throws = true;
  try {
    body();
  } catch (const run_failure& e) {
    return e.msg;
  }
  return "(no failure)";
}
