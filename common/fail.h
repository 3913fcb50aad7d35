// A run that cannot go on: fail() throws run_error with the report, and the
// main routine catches it once, cleans up, prints the report and exits 1.
#pragma once

#include <string>
#include <string_view>

struct run_error {
  std::string msg; // one or more lines, without line ends
};

[[noreturn]] void fail(std::string msg);

// Text quoted for a report, whole and as typed: UTF-8 as it is; control
// characters and bytes that are not UTF-8 shown as \xNN, byte by byte.
std::string quoted(std::string_view text);
// A value read from a file, quoted the same way, cut after 60 characters
// ("..." then): a number of a million digits is no help in a report.
std::string quoted_value(std::string_view text);
