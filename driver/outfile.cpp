#include "driver/outfile.h"

#include "model/fail.h"

namespace {

[[noreturn]] void fail_out(const std::string& name, const char* what, const std::string& why) {
  fail(std::string("cannot ") + what + " " + quoted(name) + ": " + why);
}

} // namespace

sink console_sink() {
  sink s;
  s.idest = 1;
  s.name = "standard output";
  return s;
}

void flush_sink(sink& s) {
  std::string why;
  bool ok = true;
  if (s.idest == 1)
    ok = os_write_console(1, s.ch.buf, why);
  else if (s.idest == 2)
    ok = os_write(s.h, s.ch.buf.data(), s.ch.buf.size(), why);
  else if (s.idest == 0)
    return;
  s.ch.buf.clear();
  if (!ok)
    fail_out(s.name, "write", why);
}

void drain(sink& s) {
  if (s.idest != 2 || s.ch.buf.size() >= (1u << 20))
    flush_sink(s);
}

void refuse_same_file(const std::string& path, const std::string& log_path) {
  if (os_same_file(path, log_path))
    fail("cannot write " + quoted(log_path) + ": it is the Molden file " + quoted(path) +
         " itself");
}

void create_output(sink& out, const std::string& log_path) {
  out.name = log_path;
  if (os_is_dir(log_path))
    fail_out(log_path, "create", "Is a directory");
  std::string why;
  if (!os_create_temp(log_path, out.tmp, out.h, why)) {
    out.tmp.clear();
    fail_out(log_path, "create", why);
  }
  out.idest = 2;
}

void finish_output(sink& out) {
  flush_sink(out);
  std::string why;
  os_file h = out.h;
  out.h = -1;
  if (!os_close(h, why))
    fail_out(out.name, "write", why);
  if (!os_replace(out.tmp, out.name, why))
    fail_out(out.name, "write", why);
  os_forget_temp();
  out.tmp.clear();
  out.idest = 0;
}

void discard_output(sink& out) {
  std::string why;
  if (out.h != -1)
    os_close(out.h, why);
  out.h = -1;
  if (!out.tmp.empty())
    os_remove(out.tmp);
  os_forget_temp();
  out.tmp.clear();
  out.idest = 0;
  out.ch.buf.clear();
}
