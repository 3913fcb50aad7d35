#include "driver/run.h"

#include "driver/paths.h"
#include "gaussian_log/freqblock.h"
#include "gaussian_log/thermo.h"
#include "model/fail.h"
#include "molden/geometry.h"
#include "molden/vibrations.h"
#include "quorel_version.h"

#include <cerrno>
#include <unistd.h>

namespace {

const char* const version = " " QUOREL_VERSION "  ";

std::string version_line() { return "Version" + trim_blanks(version) +
                                    ", release date: 2023-Jan-22, last update: 2023-Feb-18"; }

// One console line without its LF and without one CR before it; false at
// the end of input with nothing read.
bool read_console_line(std::string& line) {
  line.clear();
  char c;
  for (;;) {
    ssize_t n = read(0, &c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return !line.empty();
    if (c == '\n')
      break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return true;
}

} // namespace

channel console_channel() {
  channel con;
  con.fd = 1;
  con.lineflush = true;
  con.name = "standard output";
  return con;
}

int handle_cmdline(const cmdline& cl, channel& con) {
  if (!cl.error.empty()) {
    std::string msg = "quorel: " + cl.error + "; see 'quorel --help'\r\n";
    ssize_t n = write(2, msg.data(), msg.size());
    (void)n;
    return 2;
  }
  if (cl.help) {
    con.buf += usage_text();
    flush(con);
    return 0;
  }
  if (cl.version) {
    write_fields(con, "A", {"quorel " QUOREL_VERSION}); // name and version alone, for scripts
    write_free(con, version_line());
    return 0;
  }
  return -1;
}

void write_banner(channel& con) {
  write_fields(con, "A", {" Quorel: Generate fake Gaussian output file based on Molden file "
                          "containing vibrational information"});
  write_free(con, version_line());
  write_free(con);
}

std::string obtain_path(channel& con, const std::string& arg, bool& typed) {
  std::string path = trim_blanks(arg);
  typed = path.empty();
  if (!typed)
    return path;
  write_free(con, "Input path of Molden file, e.g. C:\\D4DJ.mol");
  std::string line;
  for (;;) {
    if (!read_console_line(line))
      fail("end of input while waiting for the path of the Molden file");
    path = clean_typed_path(line);
    if (!path.empty() && file_exists(path))
      return path;
    write_free(con, "Cannot find the file, input again!");
  }
}

void write_opening_lines(channel& out, const options& opt) {
  if (opt.icompat) {
    write_free(out, "Entering Gaussian System");
    write_fields(out, "A", {" Imitation of a frequency job of Gaussian, Inc. software, written by "
                            "Quorel " QUOREL_VERSION " from a Molden file"});
  }
  write_free(out, "0 basis functions");
  write_free(out, "0 alpha electrons");
  write_free(out, "0 beta electrons");
  const char* grad = "GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad";
  write_fields(out, "A", {grad});
  write_fields(out, "A", {grad});
}

void convert(molden_file& f, model& m, channel& con, channel& out) {
  read_geometry_counts(f, m);
  read_atoms(f, m, out);
  write_free(con, "Loading/writting frequency analysis data...");
  read_vibrations(f, m, con, out);
  write_freq_block(out, m);
  write_thermo(out, m.opt);
}

void write_completion(channel& con, const std::string& log_path) {
  write_fields(con, "/, A",
               {" Fake Gaussian output file has been written to " + log_path + " in current folder"});
}

void wait_enter(channel& con) {
  write_free(con, "Press ENTER button to exit");
  std::string line;
  read_console_line(line);
}
