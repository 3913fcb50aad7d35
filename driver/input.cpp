/*
 * Settles which file a name means, and compares the stamp taken as reading begins with a later
 * one, so that a change in between ends the run or is added to a failure's report.
 */
#include "driver/input.h"

#include "common/fail.h"
#include "driver/paths.h"
#include "os/os.h"

std::string given_path(const std::string& arg) {
  if (os_is_file(arg) || os_is_dir(arg))
    return arg;
  return trim_blanks(arg);
}

std::string input_stamp(const molden_file& f) {
  return f.fd == no_file ? std::string() : os_read_stamp(f.fd, f.path);
}

namespace {

std::string changed_report(const molden_file& f) {
  return "cannot read " + quoted(f.path) + ": it changed while it was read";
}

} // namespace

void check_unchanged(const molden_file& f, const std::string& stamp) {
  if (input_stamp(f) != stamp)
    fail(changed_report(f));
}

void note_change(std::string& report, const molden_file& f, const std::string& stamp) {
  // When check_unchanged raised the failure, the report is this very line and is not given twice.
  if (f.fd != no_file && input_stamp(f) != stamp && report != changed_report(f))
    report += "\n" + changed_report(f);
}
