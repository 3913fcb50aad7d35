#include "driver/program.h"

#include "driver/options.h"
#include "driver/outfile.h"
#include "driver/precheck.h"
#include "driver/run.h"
#include "common/fail.h"
#include "molden/lines.h"
#include "os/os.h"

#include <new>

namespace {

// What became of one file: written or not, the report of a failure, the
// warnings of a success.
struct outcome {
  bool written = false;
  std::string log_path;              // where it was written
  run_error failure;                 // why it was not
  std::vector<std::string> warnings; // of a file written
  bool typed = false;                // the path was typed at the prompt
};

// One Molden file (arg; empty: asked for at the prompt), from the banner
// (first) to the output in place. Every failure ends up in the outcome,
// and the temporary file is gone when it is not written.
outcome convert_file(const cmdline& cl, const std::string& arg, bool first, bool several, sink& con,
                     typed_input& in) {
  outcome res;
  sink out;
  try {
    if (first)
      write_banner(con);
    std::string path = obtain_path(con, in, arg, res.typed);
    if (several)
      write_file_heading(con, path, first);
    refuse_console_onto(path);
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
    // The output is in place: the file has been converted, whatever the
    // console does from here on.
    res.written = true;
    res.log_path = out.name;
    res.warnings = run_warnings(cl, path, m, out);
  } catch (const run_error& e) {
    res.failure = e;
  } catch (const std::bad_alloc&) {
    // Memory running out is a failed run like any other: the report, the
    // temporary file removed, status 1 (not an abort that leaves it behind).
    res.failure = run_error{"out of memory"};
  }
  if (!res.written)
    discard_output(out);
  return res;
}

// Writes each thing of an outcome once, in this order: the console lines
// still held, the completion line, the report, the warnings. A console that
// can no longer be written is reported; nothing here ends the run.
void report_outcome(sink& con, const outcome& res) {
  std::string why;
  if (res.written) {
    write_completion(con, res.log_path);
    if (!put_sink(con, why))
      write_report(run_error{cat("cannot write ", quoted(con.name), ": ", why)});
  } else {
    put_sink(con, why); // what the console was given before the failure
    write_report(res.failure);
  }
  write_warnings(res.warnings);
}

} // namespace

int quorel_run(const std::vector<std::string>& args) {
  cmdline cl;
  try {
    cl = parse_cmdline(args);
    sink std_out = console_sink(console_stream::out); // the usage and the version
    if (show_help_or_version(cl, std_out))
      return 0;
    refuse_before_start(cl);
  } catch (const run_error& e) {
    write_report(e);
    return exit_status(e);
  }

  // With the output on standard output, the console lines go to
  // standard error.
  sink con = console_sink(cl.output == "-" ? console_stream::err : console_stream::out);
  std::vector<std::string> files = cl.paths;
  if (files.empty())
    files.push_back(""); // asked for at the prompt
  typed_input in;
  run_tally tally;
  for (size_t i = 0; i < files.size(); ++i) {
    outcome res = convert_file(cl, files[i], i == 0, files.size() > 1, con, in);
    report_outcome(con, res);
    tally.file_count++;
    tally.failed_count += res.written ? 0 : 1;
    tally.warned_count += res.warnings.empty() ? 0 : 1;
    tally.typed = tally.typed || res.typed;
  }
  if (wait_at_end(tally, os_own_console()))
    wait_enter(con, in);
  return tally.failed_count > 0 ? 1 : 0;
}
