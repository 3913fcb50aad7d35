// The one way to refuse: fail() and its kin throw run_error with the
// report, and the program catches it once, cleans up, prints the report and
// gives the exit status.
#pragma once

#include "common/stream.h"

#include <string>
#include <string_view>
#include <type_traits>

// What was refused, which sets the exit status and the report's form.
enum class refused {
  run,          // one file's conversion: status 1, the report as it is
  command_line, // the arguments: status 2, "quorel: ...; see 'quorel --help'"
};

struct run_error {
  std::string msg; // one or more lines, without line ends
  refused what = refused::run;
  console_stream stream = console_stream::err; // where the report goes
  bool silent = false; // both console streams are the Molden file: no report
};

namespace fail_detail {
inline void append(std::string& s, std::string_view part) { s += part; }
inline void append(std::string& s, char part) { s += part; }
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> &&
                                        !std::is_same_v<T, bool>,
                                    int> = 0>
void append(std::string& s, T part) {
  s += std::to_string(part);
}
} // namespace fail_detail

// The parts one after the other: texts, characters and integers (written
// in decimal). No floating-point values: those are written by the caller,
// in the decimals it wants.
template <class... Parts> std::string cat(const Parts&... parts) {
  std::string s;
  (fail_detail::append(s, parts), ...);
  return s;
}

// Ends the run of the file being converted with the report made of parts.
template <class... Parts> [[noreturn]] void fail(const Parts&... parts) {
  throw run_error{cat(parts...)};
}
// Refuses the command line: nothing is done.
template <class... Parts> [[noreturn]] void fail_command_line(const Parts&... parts) {
  throw run_error{cat(parts...), refused::command_line};
}

// Text quoted for a report, whole and as typed: UTF-8 as it is; control
// characters and bytes that are not UTF-8 shown as \xNN, byte by byte.
std::string quoted(std::string_view text);
// A value read from a file, quoted the same way, cut after 60 characters
// ("..." then): a number of a million digits is no help in a report.
std::string quoted_value(std::string_view text);
