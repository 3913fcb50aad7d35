// quorel: writes a Molden file's vibrational analysis in the layout of a
// Gaussian frequency job. The run, step by step.
#include "driver/options.h"
#include "driver/outfile.h"
#include "driver/paths.h"
#include "driver/run.h"
#include "model/fail.h"
#include "molden/reader.h"

#include <new>

int main(int argc, char** argv) {
  channel con = console_channel();
  cmdline cl;
  parse_cmdline(argc, argv, cl);
  int status = handle_cmdline(cl, con);
  if (status >= 0)
    return status;
  fail_install_signals();
  fail_set_console(&con);

  // Memory running out is a failed run like any other: the report, the
  // temporary file removed, status 1 (not an abort that leaves it behind).
  try {
    write_banner(con);
    bool typed = false;
    std::string path = obtain_path(con, cl.path, typed);
    molden_file f;
    open_molden(f, path);
    std::string log_path = output_name(path);
    channel out;
    std::string tmp;
    create_output(out, log_path, tmp);
    write_opening_lines(out, cl.opt);

    model m;
    m.opt = cl.opt;
    convert(f, m, con, out); // geometry, orientation, vibrations, frequency block, trailer

    close_molden(f);
    finish_output(out, log_path, tmp);
    write_completion(con, log_path);
    if (typed)
      wait_enter(con);
    return 0;
  } catch (const std::bad_alloc&) {
    fail("out of memory");
  }
}
