#include "driver/run.h"

#include "driver/paths.h"
#include "gaussian_log/freqblock.h"
#include "gaussian_log/orientation.h"
#include "gaussian_log/thermo.h"
#include "common/decimal.h"
#include "common/fail.h"
#include "molden/geometry.h"
#include "molden/vibrations.h"
#include "os/os.h"
#include "quorel_version.h"

namespace {

const char* const version = " " QUOREL_VERSION "  ";

std::string version_line() {
  return "Version" + trim_blanks(version) + ", release date: 2023-Jan-22, last update: 2023-Feb-18";
}

// A free-format console line, written at once.
void say(sink& con, std::string_view text) {
  write_free(con.ch, text);
  drain(con);
}

// A typed line longer than this is not a path (the longest a system takes
// is 32767 UTF-16 units, under 100 kB in UTF-8).
const size_t max_typed = 1 << 20;

enum class typed { line, ended, too_long };

// One console line without its LF and without one CR before it; ended at
// the end of input with nothing read (or when the console cannot be read).
typed read_typed_line(typed_input& in, std::string& line) {
  size_t scanned = 0; // bytes of pending known to hold no LF
  for (;;) {
    size_t lf = in.pending.find('\n', scanned);
    if (lf != std::string::npos) {
      line.assign(in.pending, 0, lf);
      in.pending.erase(0, lf + 1);
      break;
    }
    scanned = in.pending.size();
    if (scanned > max_typed)
      return typed::too_long;
    char buf[65536];
    std::string why;
    long n = in.ended ? 0 : os_read_console(buf, sizeof buf, why);
    if (n <= 0) {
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

bool show_help_or_version(const cmdline& cl, sink& con) {
  if (cl.help) {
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

std::string output_path(const cmdline& cl, const std::string& path) {
  return cl.output.empty() ? output_name(os_stored_name(path)) : cl.output;
}

std::string obtain_path(sink& con, typed_input& in, const std::string& arg, bool& typed_path) {
  std::string path = trim_blanks(arg);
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

void open_input(molden_file& f, const std::string& path) {
  std::string why;
  uint64_t size = 0;
  os_file fd = os_open_read(path, size, why);
  if (fd == no_file)
    fail("cannot open ", quoted(path), ": ", why);
  open_molden(f, path, fd, size);
}

void write_opening_lines(channel& out, const options& opt) {
  if (opt.compat) {
    write_free(out, "Entering Gaussian System");
    write_fields(out, "A",
                 {" Imitation of a frequency job of Gaussian, Inc. software, written by "
                  "Quorel " QUOREL_VERSION " from a Molden file"});
  }
  write_free(out, "0 basis functions");
  write_free(out, "0 alpha electrons");
  write_free(out, "0 beta electrons");
  const char* grad = "GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad";
  write_fields(out, "A", {grad});
  write_fields(out, "A", {grad});
}

void convert(molden_file& f, model& m, sink& con, sink& out) {
  convert_geometry(f, m, out);
  say(con, "Loading/writting frequency analysis data...");
  convert_vibrations(f, m, con, out);
  write_frequencies(m, out);
}

void convert_geometry(molden_file& f, model& m, sink& out) {
  read_geometry_counts(f, m);
  begin_atoms(f, m);
  write_orientation_heading(out.ch, m.opt);
  channel rows; // the atom rows again, for the compatible layout
  channel* copy = m.opt.compat ? &rows : nullptr;
  int32_t atomic_number = 0;
  double x = 0, y = 0, z = 0; // as read; the coordinates are not kept
  for (int32_t k = 1; k <= m.atom_count; ++k) {
    read_atom(f, m, k, atomic_number, x, y, z);
    write_atom_row(out.ch, copy, m, k, atomic_number, x, y, z);
    drain(out);
  }
  write_orientation_closing(out.ch, m, rows);
  drain(out);
}

void convert_vibrations(molden_file& f, model& m, sink& con, sink& out) {
  count_modes(f, m);
  write_fields(con.ch, "\" Number of frequencies:\", I10", {m.mode_count});
  drain(con);
  if (!read_modes(f, m))
    say(con, "Note: [INT] field cannot be found, all intensities are set to zero");
  // Only the compatible layout writes reduced masses; the plain one reads
  // no more of the file than it writes.
  if (m.opt.compat)
    read_reduced_masses(f, m);
  write_free(out.ch);
  drain(out);
}

// With --hpmodes, as Gaussian does for freq=hpmodes: the heading, the
// five-decimal blocks, then the heading again before the ordinary blocks,
// with no blank line between (cclib reads both as one section, up to the
// blank line after the last block).
void write_frequencies(const model& m, sink& out) {
  std::vector<int32_t> written = select_modes(m.frequencies);
  if (m.opt.hpmodes) {
    write_freq_heading(out.ch);
    int32_t hp_blocks = count_hp_blocks(static_cast<int32_t>(written.size()));
    for (int32_t b = 0; b < hp_blocks; ++b) {
      write_hp_block_head(out.ch, m, written, b);
      for (int32_t a = 0; a < m.atom_count; ++a) {
        for (int c = 0; c < 3; ++c)
          write_hp_block_row(out.ch, m, written, b, a, c);
        drain(out);
      }
    }
  }
  write_freq_heading(out.ch);
  int32_t blocks = count_blocks(static_cast<int32_t>(written.size()));
  for (int32_t b = 0; b < blocks; ++b) {
    write_block_head(out.ch, m, written, b);
    for (int32_t a = 0; a < m.atom_count; ++a) {
      write_block_row(out.ch, m, written, b, a);
      drain(out);
    }
  }
  write_thermo(out.ch, m.opt);
  drain(out);
}

void write_completion(sink& con, const std::string& log_path) {
  write_fields(
      con.ch, "/, A",
      {" Fake Gaussian output file has been written to " + log_path + " in current folder"});
}

namespace {

// A value with four decimals, as the output's F12.4 fields give it.
std::string decimals4(double v) {
  char buf[400]; // the largest double has 309 digits
  return std::string(buf, fixed_chars(buf, buf + sizeof buf, v, 4));
}

} // namespace

std::vector<std::string> run_warnings(const cmdline& cl, const std::string& path, const model& m,
                                      const sink& out) {
  std::vector<std::string> w;
  if (cl.charge_mult && !cl.opt.compat)
    w.push_back("--charge and --multiplicity set the charge line of the --compat layout; the "
                "plain layout has none, so they were not used");
  if (int_unit_doubtful(m))
    w.push_back(path + ": the largest [INT] value, " + decimals4(m.largest_int_value) +
                ", taken as atomic units (the default) gives " +
                decimals4(m.largest_int_value * au_to_km_per_mol) +
                " km/mol, more than any real band; if the file holds km/mol, convert it again "
                "with --int-unit=km/mol");
  // Where the first one is: its line in the output, which is where a
  // reader stops and what an editor goes to.
  if (out.ch.overflow_count == 1)
    w.push_back("1 value too wide for its field was written as asterisks in " + out.name +
                ", on line " + std::to_string(out.ch.first_overflow_line) +
                "; readers of Gaussian output may stop there");
  else if (out.ch.overflow_count > 1)
    w.push_back(std::to_string(out.ch.overflow_count) +
                " values too wide for their fields were written as asterisks in " + out.name +
                ", the first on line " + std::to_string(out.ch.first_overflow_line) +
                "; readers of Gaussian output may stop there");
  for (std::string& l : w)
    l = "quorel: warning: " + l;
  return w;
}

namespace {

// Lines on stream, each ended by CR LF.
void write_lines(console_stream stream, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines)
    out += cat(l, "\r\n");
  std::string why;
  if (!out.empty())
    os_write_console(stream, out, why);
}

} // namespace

void write_warnings(const std::vector<std::string>& warnings) {
  write_lines(console_stream::err, warnings);
}

bool wait_at_end(const run_tally& t, bool own_console) {
  if (t.failed_count > 0)
    return own_console;
  return t.typed || (own_console && (t.warned_count > 0 || t.file_count > 1));
}

void wait_enter(sink& con, typed_input& in) {
  write_free(con.ch, "Press ENTER button to exit");
  std::string why, line;
  if (put_sink(con, why))
    read_typed_line(in, line);
}

void write_report(const run_error& e) {
  if (e.silent)
    return;
  std::string msg =
      e.what == refused::command_line ? cat("quorel: ", e.msg, "; see 'quorel --help'") : e.msg;
  std::vector<std::string> lines;
  for (size_t beg = 0; beg <= msg.size();) {
    size_t end = msg.find('\n', beg);
    if (end == std::string::npos)
      end = msg.size();
    lines.push_back(msg.substr(beg, end - beg));
    beg = end + 1;
  }
  write_lines(e.stream, lines);
}

int exit_status(const run_error& e) { return e.what == refused::command_line ? 2 : 1; }
