#include "driver/program.h"

#include "driver/notes.h"
#include "driver/options.h"
#include "driver/input.h"
#include "driver/outfile.h"
#include "driver/paths.h"
#include "driver/precheck.h"
#include "driver/console.h"
#include "driver/convert.h"
#include "driver/reports.h"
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
  std::vector<std::string> notes;    // what was decided for it, before the warnings
  bool notes_ask = false;            // a note asks the user to choose
  bool typed = false;                // the path was typed at the prompt
};

// One Molden file (arg; empty: asked for at the prompt), from the banner
// (first) to the output in place. Every failure ends up in the outcome,
// and the temporary file is gone when it is not written.
outcome convert_file(const cmdline& cl, const file_arg& arg, bool first, bool several, sink& con,
                     typed_input& in) {
  outcome res;
  sink out;
  molden_file f; // closed at the end, whatever happened
  std::string stamp;
  try {
    if (first)
      write_banner(con);
    std::string path = obtain_path(con, in, arg.path, res.typed);
    if (several)
      write_file_heading(con, path, first);
    if (!arg.no_match.empty())
      throw run_error{arg.no_match};
    refuse_console_onto(path);
    open_input(f, path);
    stamp = input_stamp(f);
    std::string log_path = output_path(cl, path);
    refuse_same_file(path, log_path);
    create_output(out, log_path);
    write_opening_lines(out.ch, cl.opt);

    model m;
    m.opt = cl.opt;
    convert(f, m, con, out); // geometry, orientation, vibrations, frequency block, trailer

    check_unchanged(f, stamp);
    close_molden(f);
    finish_output(out);
    // The output is in place: the file has been converted, whatever the
    // console does from here on.
    res.written = true;
    res.log_path = out.name;
    res.warnings = run_warnings(cl, path, m, out);
    res.notes = run_notes(path, m);
    res.notes_ask = notes_ask(m);
    for (const std::string& n : m.notes) // those of --thermo
      res.notes.push_back(cat("quorel: note: ", path, ": ", n));
  } catch (const run_error& e) {
    res.failure = e;
    note_change(res.failure.msg, f, stamp);
  } catch (const std::bad_alloc&) {
    // Memory running out is a failed run like any other: the report, the
    // temporary file removed, status 1 (not an abort that leaves it behind).
    res.failure = run_error{"out of memory"};
  }
  close_molden(f);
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
  write_warnings(res.notes);
  write_warnings(res.warnings);
}

} // namespace

int quorel_run(const std::vector<std::string>& args) {
  cmdline cl;
  std::vector<file_arg> files;
  try {
    cl = parse_cmdline(args);
    sink std_out = console_sink(console_stream::out); // the usage and the version
    if (show_help_or_version(cl, std_out))
      return 0;
    files = expand_files(cl);
    cl.paths.clear();
    for (const file_arg& f : files)
      if (f.no_match.empty())
        cl.paths.push_back(f.path);
    refuse_before_start(cl);
  } catch (const run_error& e) {
    write_report(e);
    return exit_status(e);
  }

  // With the output on standard output, the console lines go to
  // standard error.
  sink con = console_sink(cl.output == "-" ? console_stream::err : console_stream::out);
  if (files.empty())
    files.push_back(file_arg()); // asked for at the prompt
  typed_input in;
  run_tally tally;
  std::vector<std::string> failed; // for the summary
  for (size_t i = 0; i < files.size(); ++i) {
    outcome res = convert_file(cl, files[i], i == 0, files.size() > 1, con, in);
    report_outcome(con, res);
    tally.file_count++;
    tally.failed_count += res.written ? 0 : 1;
    tally.warned_count += res.warnings.empty() ? 0 : 1;
    tally.asked = tally.asked || res.notes_ask;
    tally.typed = tally.typed || res.typed;
    if (!res.written)
      failed.push_back(files[i].path);
  }
  // In a console of 25 lines the first results have scrolled away by now.
  // A console that can no longer be written has been reported already.
  if (files.size() > 1) {
    write_summary(con, tally.file_count, tally.warned_count, failed);
    std::string why;
    put_sink(con, why);
  }
  if (wait_at_end(tally, os_own_console()))
    wait_enter(con, in);
  return tally.failed_count > 0 ? 1 : 0;
}
