// A run that cannot go on: fail() throws run_error with the report, and the
// main routine catches it once, cleans up, prints the report and exits 1.
#pragma once

#include <string>
#include <string_view>

struct run_error {
  std::string msg; // one or more lines, without line ends
};

[[noreturn]] void fail(std::string msg);

// Text quoted for a report: at most 60 characters, other than printable
// ASCII shown as \xNN.
std::string quoted(std::string_view text);
