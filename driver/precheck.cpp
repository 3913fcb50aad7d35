#include "driver/precheck.h"

#include "driver/run.h"
#include "common/fail.h"
#include "os/os.h"

#include <map>

namespace {

// The report when standard output or error is the file path, else empty.
std::string console_onto(const std::string& path, int& stream) {
  bool on1 = os_console_is(1, path), on2 = os_console_is(2, path);
  if (!on1 && !on2)
    return std::string();
  stream = !on2 ? 2 : !on1 ? 1 : 0;
  return std::string("cannot write ") + (on1 ? "'standard output'" : "'standard error'") +
         ": it is the Molden file " + quoted(path) + " itself";
}

} // namespace

std::string refuse_before_start(const cmdline& cl, int& stream) {
  for (const std::string& p : cl.paths) {
    std::string r = console_onto(p, stream);
    if (!r.empty())
      return r;
  }
  if (cl.paths.size() < 2)
    return std::string(); // the run itself refuses an output that is its input
  // Where each output goes, and which file each input is.
  std::map<std::string, size_t> outs, ins;
  for (size_t i = 0; i < cl.paths.size(); ++i)
    ins.emplace(os_place_id(cl.paths[i]), i);
  for (size_t i = 0; i < cl.paths.size(); ++i) {
    std::string log = output_path(cl, cl.paths[i]);
    std::string id = os_place_id(log);
    auto [at, fresh] = outs.emplace(id, i);
    if (!fresh)
      return quoted(cl.paths[at->second]) + " and " + quoted(cl.paths[i]) +
             " would both be written to " + quoted(log) +
             ": nothing converted (convert them one at a time, with -o)";
    auto in = ins.find(id);
    if (in != ins.end() && in->second != i)
      return "the output of " + quoted(cl.paths[i]) + ", " + quoted(log) +
             ", would replace the Molden file " + quoted(cl.paths[in->second]) +
             ": nothing converted";
  }
  return std::string();
}

void refuse_console_onto(const std::string& path, int& stream) {
  std::string r = console_onto(path, stream);
  if (!r.empty())
    fail(r);
}
