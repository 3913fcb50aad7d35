/*
 * Words what the user is told about a run and sends it to the console. run_warnings gathers its
 * findings from the options, the model and the output's channel, and returns them as finished
 * lines; write_warnings and write_report print through write_lines. The exit status follows from
 * the kind of error alone.
 */
#include "driver/reports.h"

#include "common/decimal.h"
#include "driver/notes.h"
#include "molden/vibrations.h"
#include "os/os.h"

namespace {

// A value with four decimals, as the output's F12.4 fields give it.
std::string decimals4(double v) {
  char buf[400]; // the largest double has 309 digits
  return std::string(buf, fixed_chars(buf, buf + sizeof buf, v, 4));
}

// Lines on stream, each ended by CR LF.
void write_lines(console_stream stream, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines)
    out += cat(l, "\r\n");
  // The reason for a failed write is dropped: these functions are themselves the last means of
  // reporting, so they neither throw nor retry.
  std::string why;
  if (!out.empty())
    os_write_console(stream, out, why);
}

} // namespace

std::vector<std::string> run_warnings(const cmdline& cl, const std::string& path, const model& m,
                                      const sink& out) {
  // Called once the output is finished, which empties the channel's text but leaves the overflow
  // counters read below.
  std::vector<std::string> w;
  // With --thermo the multiplicity counts in the electronic entropy, in
  // either layout; only a charge is then unused.
  if (cl.charge_mult && !cl.opt.compat && !cl.opt.thermo)
    w.push_back("--charge and --multiplicity set the charge line of the --compat layout; the "
                "plain layout has none, so they were not used");
  // Excludes the case above through opt.thermo, so at most one of the two appears. A charge of 0
  // brings no warning, which keeps --multiplicity alone with --thermo quiet.
  if (cl.charge_mult && !cl.opt.compat && cl.opt.thermo && cl.opt.charge != 0)
    w.push_back("--charge sets the charge line of the --compat layout; the plain layout has "
                "none, so it was not used (--multiplicity was, for the thermochemistry)");
  if (cl.thermo_values && !cl.opt.thermo)
    w.push_back("--temperature, --pressure, --symmetry-number and --energy are for the "
                "thermochemistry of --thermo, which was not asked for, so they were not used");
  // m.writer is tested before use because a std::string must not be built from a null pointer;
  // without a writer the text says "as asked".
  if (int_unit_doubtful(m))
    w.push_back(path + ": the largest [INT] value, " + decimals4(m.largest_int_value) +
                ", taken as atomic units (" +
                (m.unit_reason == unit_evidence::writer_layout && m.writer
                     ? std::string("as ") + m.writer + " writes them"
                     : std::string("as asked")) +
                ") gives " + decimals4(m.largest_int_value * au_to_km_per_mol) +
                " km/mol, more than any real band; if the file holds km/mol, convert it again "
                "with --int-unit=km/mol");
  std::string against = unit_against_layout(path, m);
  if (!against.empty())
    w.push_back(against);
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
  // The prefix is added in one place, so the texts above are pushed without it. Notes reach
  // write_warnings with a prefix of their own, which is why it adds none.
  for (std::string& l : w)
    l = "quorel: warning: " + l;
  return w;
}

void write_warnings(const std::vector<std::string>& warnings) {
  write_lines(console_stream::err, warnings);
}

void write_report(const run_error& e) {
  if (e.silent)
    return;
  // The hint is joined on before the split into lines, so it ends the last line of a message that
  // has several.
  std::string msg =
      e.what == refused::command_line ? cat("quorel: ", e.msg, "; see 'quorel --help'") : e.msg;
  std::vector<std::string> lines;
  // The <= lets an empty message still give one empty line. For "a\nb", beg goes 0, 2, 4 and the
  // loop stops at 4, past the size of 3.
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
