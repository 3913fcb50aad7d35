#include "driver/options.h"

#include <string_view>

namespace {

bool set_unit(cmdline& cl, std::string_view unit) {
  if (unit == "au") {
    cl.opt.iintkm = 0;
  } else if (unit == "km/mol") {
    cl.opt.iintkm = 1;
  } else {
    cl.error = "unknown unit '" + std::string(unit) + "' for --int-unit (au or km/mol)";
    return false;
  }
  return true;
}

} // namespace

bool parse_cmdline(const std::vector<std::string>& args, cmdline& cl) {
  bool havepath = false;
  bool optend = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (optend || a.substr(0, 2) != "--") {
      if (!havepath)
        cl.path = std::string(a);
      havepath = true;
    } else if (a == "--") {
      optend = true;
    } else if (a == "--compat") {
      cl.opt.icompat = 1;
    } else if (a == "--help") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a.substr(0, 11) == "--int-unit=") {
      if (!set_unit(cl, a.substr(11)))
        return false;
    } else if (a == "--int-unit") {
      if (i + 1 >= args.size()) {
        cl.error = "option '--int-unit' needs a unit (au or km/mol)";
        return false;
      }
      if (!set_unit(cl, args[++i]))
        return false;
    } else {
      cl.error = "unknown option '" + std::string(a) + "'";
      return false;
    }
  }
  return true;
}

std::string usage_text() {
  const char* lines[] = {
      "Usage: quorel [options] [MOLDEN-FILE]",
      "",
      "Converts a Molden file holding a vibrational analysis into a text file",
      "in the layout of a Gaussian frequency job.",
      "",
      "MOLDEN-FILE  the Molden file to read. Without it the path is asked for",
      "             at the prompt, until an existing file is named; quotes",
      "             around a typed path are removed, and the program waits for",
      "             ENTER at the end.",
      "",
      "The output goes beside the input: the path up to the last dot of its",
      "file name, followed by _fake.out (water.molden gives water_fake.out).",
      "",
      "Options:",
      "  --compat           write the layout that cclib, Open Babel, Jmol and ASE",
      "                     read (input orientation, SCF energy line, reduced",
      "                     masses and force constants, a temperature)",
      "  --int-unit=UNIT    the unit of the [INT] values: au (the default;",
      "                     multiplied by 974.85541) or km/mol (written as read);",
      "                     also --int-unit UNIT",
      "  --help             show this text and exit",
      "  --version          show the version and exit",
      "  --                 end of options: what follows is the file",
      "",
      "Exit status: 0 done, 1 the conversion failed (no output file is left),",
      "2 the command line is wrong.",
  };
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}
