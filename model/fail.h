// Ending a run that cannot go on: one report on stderr, the unfinished output
// removed, exit status 1.
#pragma once

#include <string>
#include <string_view>

struct channel;

// Reports msg (one or more lines, without line ends) and ends the run. When
// fail_throws is set (fuzzing, unit tests), throws run_failure instead of
// exiting, after the same clean-up.
[[noreturn]] void fail(std::string_view msg);

struct run_failure {
  std::string msg;
};
extern bool fail_throws;

// The temporary output file to remove if the run stops early (empty: none).
void fail_set_tmpfile(const std::string& path);
// The console, flushed before a report so that stdout stays in order.
void fail_set_console(channel* con);
// Installs handlers that remove the temporary file on SIGINT, SIGTERM and
// SIGHUP, and makes a file-size limit a write error instead of a kill.
void fail_install_signals();

// Text quoted for a report: at most 60 characters, other than printable
// ASCII shown as \xNN.
std::string quoted(std::string_view text);
