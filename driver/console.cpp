/*
 * Runs the console dialogue: text is put into a sink's channel and sent on by drain, flush_sink or
 * put_sink, and typed lines come from os_read_console through a typed_input. A read may bring more
 * than one line, so the path prompt and the wait for ENTER must share one typed_input, or what was
 * read ahead is lost. The completion and summary lines are only put in the channel and need a
 * later call to send them.
 */
#include "driver/console.h"

#include "common/fail.h"
#include "driver/paths.h"
#include "os/os.h"
#include "quorel_version.h"

namespace {

const char* const version = " " QUOREL_VERSION "  ";

std::string version_line() {
  return "Version" + trim_blanks(version) + ", release date: 2023-Jan-22, last update: 2023-Feb-18";
}

// A typed line longer than this is not a path (the longest a system takes
// is 32767 UTF-16 units, under 100 kB in UTF-8).
const size_t max_typed = 1 << 20;

enum class typed { line, ended, too_long };

// One console line without its LF and without one CR before it; ended at
// the end of input with nothing read (or when the console cannot be read).
typed read_typed_line(typed_input& in, std::string& line) {
  // After a block without an LF the next search starts at the first new byte, so a long line that
  // arrives in pieces is not searched again from its beginning.
  size_t scanned = 0; // bytes of pending known to hold no LF
  for (;;) {
    size_t lf = in.pending.find('\n', scanned);
    if (lf != std::string::npos) {
      line.assign(in.pending, 0, lf);
      in.pending.erase(0, lf + 1);
      break;
    }
    scanned = in.pending.size();
    // Tested only when no LF is pending, and before the next read, so pending can pass the limit
    // by up to one block.
    if (scanned > max_typed)
      return typed::too_long;
    char buf[65536];
    std::string why;
    long n = in.ended ? 0 : os_read_console(buf, sizeof buf, why);
    if (n <= 0) {
      // A read error counts as the end of input. Text left without an LF is still given as a last
      // line; the call after that finds pending empty and returns ended.
      in.ended = true;
      if (in.pending.empty())
        return typed::ended;
      line.swap(in.pending);
      in.pending.clear();
      break;
    }
    in.pending.append(buf, static_cast<size_t>(n));
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return typed::line;
}

} // namespace

void say(sink& con, std::string_view text) {
  write_free(con.ch, text);
  drain(con);
}

bool show_help_or_version(const cmdline& cl, sink& con) {
  if (cl.help) {
    // The usage text holds its own line ends, so it goes into the buffer as it is.
    con.ch.buf += usage_text();
    flush_sink(con);
    return true;
  }
  if (cl.version) {
    write_fields(con.ch, "A", {"quorel " QUOREL_VERSION}); // name and version alone, for scripts
    say(con, version_line());
    return true;
  }
  return false;
}

void write_banner(sink& con) {
  write_fields(con.ch, "A",
               {" Quorel: Generate fake Gaussian output file based on Molden file "
                "containing vibrational information"});
  say(con, version_line());
  say(con, "");
}

std::string obtain_path(sink& con, typed_input& in, const std::string& arg, bool& typed_path) {
  std::string path = arg; // as parse_cmdline gives it
  // A path from the command line is returned unchecked; only typed paths are tested here and asked
  // for again.
  typed_path = path.empty();
  if (!typed_path)
    return path;
  say(con, "Input path of Molden file, e.g. C:\\D4DJ.mol");
  std::string line;
  for (;;) {
    typed got = read_typed_line(in, line);
    if (got == typed::too_long)
      fail("the typed line is longer than ", max_typed, " bytes: not the path of a file");
    if (got == typed::ended)
      fail("end of input while waiting for the path of the Molden file");
    path = clean_typed_path(line);
    if (!path.empty() && os_is_file(path))
      return path;
    say(con, "Cannot find the file, input again!");
  }
}

void write_file_heading(sink& con, const std::string& path, bool first) {
  if (first) {
    say(con, "Converting " + path);
    return;
  }
  write_fields(con.ch, "/, A", {" Converting " + path}); // an empty line between files
  drain(con);
}

void write_completion(sink& con, const std::string& log_path) {
  write_fields(
      con.ch, "/, A",
      {" Fake Gaussian output file has been written to " + log_path + " in current folder"});
}

void write_summary(sink& con, int file_count, int warned_count,
                   const std::vector<std::string>& failed) {
  // The subtraction is unsigned, so failed must not hold more names than file_count: 3 files with
  // 1 failed give 2 written.
  size_t written = static_cast<size_t>(file_count) - failed.size();
  std::string line = cat(file_count, " files: ", written, " written");
  if (warned_count > 0)
    line += cat(" (", warned_count, " with warnings)");
  if (failed.empty())
    line += ", none failed";
  else
    line += cat(", ", failed.size(), " failed: ");
  for (size_t i = 0; i < failed.size(); ++i)
    line += cat(i > 0 ? ", " : "", quoted(failed[i]));
  write_fields(con.ch, "/, A", {" " + line});
}

bool wait_at_end(const run_tally& t, bool own_console) {
  // Failures are decided first, so the other conditions count only for a run in which no file
  // failed.
  if (t.failed_count > 0)
    return own_console;
  return t.typed || (own_console && (t.warned_count > 0 || t.asked || t.file_count > 1));
}

void wait_enter(sink& con, typed_input& in) {
  write_free(con.ch, "Press ENTER button to exit");
  std::string why, line;
  if (put_sink(con, why))
    read_typed_line(in, line);
}
