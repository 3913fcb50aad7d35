#include "driver/options.h"

#include "driver/paths.h"
#include "molden/numbers.h"
#include "common/text.h"
#include "os/os.h"

#include <string_view>

namespace {

// The unit in any case: KM/MOL and Au are au and km/mol.
bool set_unit(cmdline& cl, std::string_view unit) {
  if (same_nocase(unit, "au")) {
    cl.opt.int_kmmol = false;
  } else if (same_nocase(unit, "km/mol")) {
    cl.opt.int_kmmol = true;
  } else {
    cl.error = "unknown unit '" + std::string(unit) + "' for --int-unit (au or km/mol)";
    return false;
  }
  return true;
}

// --charge: any integer (a leading + too); --multiplicity: 1 or more.
bool set_charge_mult(cmdline& cl, std::string_view name, std::string_view value) {
  bool charge = name == "--charge";
  int32_t v = 0;
  if (value.empty()) {
    cl.error = "option '" + std::string(name) + "' needs " +
               (charge ? "an integer" : "a whole number from 1");
    return false;
  }
  if (!parse_int(value, v) || (!charge && v < 1)) {
    cl.error = "bad value '" + std::string(value) + "' for " + std::string(name) +
               (charge ? " (an integer, such as 0, -1 or 2)"
                       : " (a whole number from 1: 1 singlet, 2 doublet, 3 triplet)");
    return false;
  }
  (charge ? cl.opt.charge : cl.opt.multiplicity) = v;
  cl.charge_mult = true;
  return true;
}

bool set_output(cmdline& cl, std::string_view name, std::string_view path) {
  if (path.empty()) {
    cl.error = "option '" + std::string(name) + "' needs a path";
    return false;
  }
  cl.output = std::string(path);
  return true;
}

} // namespace

// An argument that begins with a dash and something after it is an option;
// a lone "-" is a file name, as is everything after "--". An argument of
// blanks alone counts as none.
bool parse_cmdline(const std::vector<std::string>& args, cmdline& cl) {
  bool optend = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    bool last = i + 1 >= args.size();
    if (!optend && os_slash_help && a == "/?") {
      cl.help = true;
    } else if (optend || a.size() < 2 || a[0] != '-') {
      std::string path = trim_blanks(a);
      if (!path.empty())
        cl.paths.push_back(path);
    } else if (a == "--") {
      optend = true;
    } else if (a == "--compat") {
      cl.opt.compat = true;
    } else if (a == "--hpmodes") {
      cl.opt.hpmodes = true;
    } else if (a.substr(0, 9) == "--charge=" || a.substr(0, 15) == "--multiplicity=") {
      size_t eq = a.find('=');
      if (!set_charge_mult(cl, a.substr(0, eq), a.substr(eq + 1)))
        return false;
    } else if (a == "--charge" || a == "--multiplicity") {
      if (!set_charge_mult(cl, a, last ? std::string_view() : std::string_view(args[++i])))
        return false;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version" || a == "-V") {
      cl.version = true;
    } else if (a.substr(0, 11) == "--int-unit=") {
      if (!set_unit(cl, a.substr(11)))
        return false;
    } else if (a == "--int-unit") {
      if (last) {
        cl.error = "option '--int-unit' needs a unit (au or km/mol)";
        return false;
      }
      if (!set_unit(cl, args[++i]))
        return false;
    } else if (a.substr(0, 9) == "--output=") {
      if (!set_output(cl, "--output", a.substr(9)))
        return false;
    } else if (a == "--output" || a == "-o") {
      if (!set_output(cl, a, last ? std::string_view() : std::string_view(args[++i])))
        return false;
    } else {
      cl.error = "unknown option '" + std::string(a) + "'";
      if (a[1] != '-') // most likely a file name
        cl.error += " (a file whose name begins with '-' goes after '--')";
      return false;
    }
  }
  if (!cl.output.empty() && cl.paths.size() > 1) {
    cl.error = "option '-o' takes one Molden file, not " + std::to_string(cl.paths.size());
    return false;
  }
  return true;
}

std::string usage_text() {
  const char* lines[] = {
      "Usage: quorel [options] [MOLDEN-FILE...]",
      "",
      "Converts Molden files holding a vibrational analysis into text files",
      "in the layout of a Gaussian frequency job.",
      "",
      "MOLDEN-FILE  the Molden files to read, each converted in turn as a run",
      "             of its own; a file that fails does not stop the others.",
      "             Without one the path is asked for at the prompt, until an",
      "             existing file is named; quotes around a typed path are",
      "             removed, and the program waits for ENTER at the end.",
      "",
      "The output goes beside the input: the path up to the last dot of its",
      "file name, followed by _fake.out (water.molden gives water_fake.out).",
      "Two files that would give one output name are refused before anything",
      "is written. A link there is followed; a FIFO or a device is written in",
      "place; a regular file is replaced once the new one is complete, unless",
      "it is read-only.",
      "",
      "Options:",
      "  --compat           write the layout that cclib, Open Babel, Jmol, ASE",
      "                     and pymatgen read (input orientation, charge line,",
      "                     SCF energy line, reduced masses from [RMASS] or",
      "                     [MASS] or else zero, force constants of zero, a",
      "                     temperature)",
      "  --hpmodes          before the ordinary frequency blocks, the blocks of",
      "                     five modes with five-decimal displacements that",
      "                     Gaussian writes for freq=hpmodes (cclib takes its",
      "                     displacements from them)",
      "  --charge=N, --multiplicity=M",
      "                     the charge line of the --compat layout (default 0",
      "                     and 1: a Molden file does not hold them); also",
      "                     --charge N, --multiplicity M",
      "  --int-unit=UNIT    the unit of the [INT] values: au (the default;",
      "                     multiplied by 974.85541) or km/mol (written as read),",
      "                     in any case; also --int-unit UNIT. CP2K writes au,",
      "                     most other programs km/mol; a warning says when the",
      "                     values are too large for au",
      "  -o PATH, --output=PATH",
      "                     write the output to PATH instead of beside the",
      "                     input (one Molden file only); - is standard output,",
      "                     and the console lines then go to standard error;",
      "                     also --output PATH",
      "  -h, --help         show this text and exit",
      "  -V, --version      show the version and exit",
      "  --                 end of options: what follows are files",
      "",
      "Warnings go to standard error and leave the status at 0.",
      "Exit status: 0 every file written, 1 a conversion failed (no output file",
      "is left for it), 2 the command line is wrong (nothing is done).",
  };
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}
