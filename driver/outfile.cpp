/*
 * Carries a channel's text to its destination through one state, the sink. create_output picks the
 * destination, drain is the regular outlet while text is produced, and finish_output or
 * discard_output ends the output. Both endings leave the sink at dest::kept, so a discard that
 * follows a finished output touches no file. Failures below this level come back as a reason
 * string, and fail_out turns them into the error that ends the run.
 */
#include "driver/outfile.h"

#include "common/fail.h"

namespace {

[[noreturn]] void fail_out(const std::string& name, const char* what, const std::string& why) {
  fail("cannot ", what, " ", quoted(name), ": ", why);
}

} // namespace

sink console_sink(console_stream stream) {
  sink s;
  s.to = dest::console;
  s.stream = stream;
  s.name = stream == console_stream::err ? "standard error" : "standard output";
  return s;
}

// The buffer is emptied even when the write failed, so the same text is not tried twice.
// dest::dropped matches no branch and is simply cleared; dest::kept returns before the clearing.
bool put_sink(sink& s, std::string& why) {
  bool ok = true;
  if (s.to == dest::console)
    ok = os_write_console(s.stream, s.ch.buf, why);
  else if (s.to == dest::std_out)
    ok = os_write_console(console_stream::out, s.ch.buf, why);
  else if (s.to == dest::file)
    ok = os_write(s.os, s.ch.buf.data(), s.ch.buf.size(), why);
  else if (s.to == dest::kept)
    return true;
  s.ch.buf.clear();
  return ok;
}

void flush_sink(sink& s) {
  std::string why;
  if (!put_sink(s, why))
    fail_out(s.name, "write", why);
}

namespace {

// A held stream keeps its output in pieces, so that holding it costs its
// size and no copies as it grows.
void hold(sink& s) {
  if (s.ch.buf.size() < (1u << 20))
    return;
  s.held_blocks.push_back(std::move(s.ch.buf));
  // A moved-from string has unspecified contents, so the buffer is set to empty explicitly.
  s.ch.buf = std::string();
}

// Writes out the pieces a held stream kept, in order, before what ch
// holds; a failed write ends the run.
void put_held(sink& s) {
  std::string rest;
  // The newest text is set aside because flush_sink writes only from ch.buf, which each older
  // piece must pass through first.
  rest.swap(s.ch.buf);
  for (std::string& b : s.held_blocks) {
    s.ch.buf.swap(b);
    flush_sink(s);
  }
  s.held_blocks.clear();
  s.ch.buf.swap(rest);
}

} // namespace

void drain(sink& s) {
  // Tested before the size, since flush_sink itself would write a held stream at once.
  if (s.held) {
    hold(s);
    return;
  }
  if (s.to == dest::console || s.to == dest::dropped || s.ch.buf.size() >= (1u << 20))
    flush_sink(s);
}

void refuse_same_file(const std::string& path, const std::string& log_path) {
  if (os_same_file(path, log_path))
    fail("cannot write ", quoted(log_path), ": it is the Molden file ", quoted(path), " itself");
}

void create_output(sink& out, const std::string& log_path) {
  if (log_path == "-") {
    out.to = dest::std_out;
    out.name = "standard output";
    out.held = true;
    return;
  }
  out.name = log_path;
  std::string final, why;
  switch (os_output_kind(log_path, final)) {
  case os_kind::folder:
    fail_out(log_path, "create", "Is a directory");
  case os_kind::other:
    fail_out(log_path, "write", "not a regular file, a FIFO or a character device");
  case os_kind::read_only:
    fail_out(log_path, "write", "the file is read-only");
  case os_kind::link_loop:
    fail_out(log_path, "write", "Too many levels of symbolic links");
  case os_kind::foreign_link:
    fail_out(log_path, "write",
             "it is a symbolic link that another user made in a folder that all users may write "
             "to, and is not followed");
  case os_kind::stream:
    out.os = os_open_in_place(final, why);
    if (!out.os)
      fail_out(log_path, "write", why);
    out.held = true;
    break;
  case os_kind::none:
  case os_kind::file:
    out.os = os_create_temp(final, why);
    if (!out.os)
      fail_out(log_path, "create", why);
    break;
  }
  // Set only after the open succeeded: a refusal above leaves dest::kept, and discard_output then
  // does not use the null os.
  out.to = dest::file;
}

void finish_output(sink& out) {
  put_held(out);
  flush_sink(out);
  std::string why;
  if (out.to == dest::file && !os_commit(out.os, why))
    fail_out(out.name, "write", why);
  out.to = dest::kept;
}

void discard_output(sink& out) {
  if (out.to == dest::file)
    os_discard(out.os);
  out.to = dest::kept;
  out.ch.buf.clear();
  out.held_blocks.clear();
}
