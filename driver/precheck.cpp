/*
 * Compares files by the identity the system gives a place, not by spelling, and throws before any
 * conversion starts. The console check runs for each path; the comparison between files needs at
 * least two.
 */
#include "driver/precheck.h"

#include "common/fail.h"
#include "driver/paths.h"
#include "os/os.h"

#include <map>

void refuse_console_onto(const std::string& path) {
  bool on_out = os_console_is(console_stream::out, path),
       on_err = os_console_is(console_stream::err, path);
  if (!on_out && !on_err)
    return;
  run_error e{cat("cannot write ", on_out ? "'standard output'" : "'standard error'",
                  ": it is the Molden file ", quoted(path), " itself")};
  // With only standard output on the file, the report goes to standard error; otherwise to
  // standard output, which silent suppresses when both are the file.
  e.stream = on_err ? console_stream::out : console_stream::err;
  e.silent = on_out && on_err;
  throw e;
}

void refuse_before_start(const cmdline& cl) {
  for (const std::string& p : cl.paths)
    refuse_console_onto(p);
  if (cl.paths.size() < 2)
    return; // the run itself refuses an output that is its input
  // Where each output goes, and which file each input is.
  std::map<std::string, size_t> outs, ins;
  // All inputs are entered before any output is checked, because an output may hit a later input:
  // a.molden followed by a_fake.out is refused.
  for (size_t i = 0; i < cl.paths.size(); ++i)
    ins.emplace(os_place_id(cl.paths[i]), i);
  for (size_t i = 0; i < cl.paths.size(); ++i) {
    std::string log = output_path(cl, cl.paths[i]);
    std::string id = os_place_id(log);
    auto [at, fresh] = outs.emplace(id, i);
    if (!fresh)
      fail(quoted(cl.paths[at->second]), " and ", quoted(cl.paths[i]), " would both be written to ",
           quoted(log), ": nothing converted (convert them one at a time, with -o)");
    auto in = ins.find(id);
    // An output equal to its own input passes here; refuse_same_file stops it during that file's
    // conversion.
    if (in != ins.end() && in->second != i)
      fail("the output of ", quoted(cl.paths[i]), ", ", quoted(log),
           ", would replace the Molden file ", quoted(cl.paths[in->second]), ": nothing converted");
  }
}
