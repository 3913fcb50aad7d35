// quorel: writes a Molden file's vibrational analysis in the layout of a
// Gaussian frequency job. The run, step by step.
#include "driver/options.h"
#include "driver/outfile.h"
#include "driver/paths.h"
#include "driver/run.h"
#include "model/fail.h"
#include "molden/lines.h"
#include "os/os.h"

#include <new>

int main(int argc, char** argv) {
  os_start();
  sink con = console_sink();
  cmdline cl;
  parse_cmdline(os_args(argc, argv), cl);
  int status = handle_cmdline(cl, con);
  if (status >= 0)
    return status;

  sink out;
  std::string report;
  bool written = false;
  std::vector<std::string> warnings;
  typed_input in;
  try {
    write_banner(con);
    bool typed = false;
    std::string path = obtain_path(con, in, cl.path, typed);
    molden_file f;
    open_input(f, path);
    std::string log_path = output_path(cl, path);
    refuse_same_file(path, log_path);
    create_output(out, log_path);
    write_opening_lines(out.ch, cl.opt);

    model m;
    m.opt = cl.opt;
    convert(f, m, con, out); // geometry, orientation, vibrations, frequency block, trailer

    close_molden(f);
    finish_output(out);
    // The output is in place: the run has succeeded, whatever the console
    // does from here on (a failed write to it is reported, status 0).
    written = true;
    warnings = run_warnings(cl, path, m, out);
    write_completion(con, out.name);
    write_warnings(warnings);
    bool warned = !warnings.empty();
    warnings.clear();
    if (wait_after_success(typed, os_own_console(), warned))
      wait_enter(con, in);
    return 0;
  } catch (const run_error& e) {
    report = e.msg;
  } catch (const std::bad_alloc&) {
    // Memory running out is a failed run like any other: the report, the
    // temporary file removed, status 1 (not an abort that leaves it behind).
    report = "out of memory";
  }
  if (written) {
    write_report(report);
    write_warnings(warnings);
    return 0;
  }
  discard_output(out);
  try {
    flush_sink(con); // what the console was given before the failure
  } catch (const run_error&) {
  }
  write_report(report);
  try {
    pause_after_failure(con, in, os_own_console());
  } catch (const run_error&) {
  }
  return 1;
}
