// Helpers that the files of every system in os/ share; nothing outside os/
// includes this.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The command-line arguments after the program's name, as the C runtime
// gives them.
inline std::vector<std::string> args_as_given(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return args;
}

// The name of a temporary file, .quorel-XXXXXXXXXXXX.tmp, from the low 48
// bits of n.
inline std::string temp_name(uint64_t n) {
  char name[40];
  std::snprintf(name, sizeof name, ".quorel-%012llx.tmp",
                static_cast<unsigned long long>(n & 0xffffffffffffULL));
  return name;
}

// The next number of a sequence that makes temporary names hard to guess
// (a linear congruential step; the high bits are the well-mixed ones).
inline uint64_t next_temp_number(uint64_t& seed) {
  seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return seed >> 16;
}
