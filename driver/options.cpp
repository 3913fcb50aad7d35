/*
 * Reads the command line by means of one table, from which the help text is made too. For each
 * option, parse_cmdline finds the row, fetches the value and calls the row's setter, which stores
 * into the cmdline or refuses the value through fail_command_line. A new option thus needs a
 * setter and a row. Checks on combinations of options and on the output paths come after the loop,
 * so they do not depend on the order of the arguments.
 */
#include "driver/options.h"

#include "common/fail.h"
#include "common/text.h"
#include "driver/input.h"
#include "driver/paths.h"
#include "molden/numbers.h"
#include "os/os.h"

#include <cmath>
#include <string_view>

namespace {

// The setters share one signature so that the table can hold them. form is the option's name as
// typed, for the reports; an option without a value ignores both texts.
void set_compat(cmdline& cl, std::string_view, std::string_view) { cl.opt.compat = true; }

void set_hpmodes(cmdline& cl, std::string_view, std::string_view) { cl.opt.hpmodes = true; }

// Any integer (a leading + too).
void set_charge(cmdline& cl, std::string_view form, std::string_view value) {
  if (!parse_int(value, cl.opt.charge))
    fail_command_line("bad value '", value, "' for ", form, " (an integer, such as 0, -1 or 2)");
  // Set even when the value equals the default, so that a given 0 can be told from no charge at
  // all.
  cl.charge_mult = true;
}

// A whole number from 1; what follows "a whole number from 1" in the
// report says what it counts.
int32_t whole_from_one(std::string_view form, std::string_view value, const char* meaning) {
  int32_t v = 0;
  // 0 and negative numbers parse but are refused here. meaning follows the words directly, so it
  // brings its own colon or comma.
  if (!parse_int(value, v) || v < 1)
    fail_command_line("bad value '", value, "' for ", form, " (a whole number from 1", meaning,
                      ")");
  return v;
}

void set_multiplicity(cmdline& cl, std::string_view form, std::string_view value) {
  cl.opt.multiplicity = whole_from_one(form, value, ": 1 singlet, 2 doublet, 3 triplet");
  cl.charge_mult = true;
}

// The unit in any case: KM/MOL and Au are km/mol and au.
void set_int_unit(cmdline& cl, std::string_view form, std::string_view value) {
  if (same_nocase(value, "auto"))
    cl.opt.int_unit = intensity_unit::automatic;
  else if (same_nocase(value, "au"))
    cl.opt.int_unit = intensity_unit::au;
  else if (same_nocase(value, "km/mol"))
    cl.opt.int_unit = intensity_unit::km_per_mol;
  else
    fail_command_line("unknown unit '", value, "' for ", form, " (auto, au or km/mol)");
}

void set_thermo(cmdline& cl, std::string_view, std::string_view) { cl.opt.thermo = true; }

// A number greater than zero (and finite), in the forms of a Molden file.
double positive_number(std::string_view form, std::string_view value, const char* example) {
  double v = 0;
  // !(v > 0) also refuses a NaN, which v <= 0 would let through, as comparisons with a NaN are
  // false. Infinity passes that test and is stopped by isfinite.
  if (!parse_real(value, v) || !(v > 0) || !std::isfinite(v))
    fail_command_line("bad value '", value, "' for ", form, " (a number greater than 0, such as ",
                      example, ")");
  return v;
}

void set_temperature(cmdline& cl, std::string_view form, std::string_view value) {
  cl.opt.temperature = positive_number(form, value, "298.15");
  // Records that a value for the thermochemistry was given; it does not turn the computation on,
  // which set_thermo alone does.
  cl.thermo_values = true;
}

void set_pressure(cmdline& cl, std::string_view form, std::string_view value) {
  cl.opt.pressure = positive_number(form, value, "1 or 0.5");
  cl.thermo_values = true;
}

void set_symmetry_number(cmdline& cl, std::string_view form, std::string_view value) {
  cl.opt.symmetry_number = whole_from_one(form, value, ", such as 2 for water or 12 for methane");
  cl.thermo_values = true;
}

// Any finite number.
void set_energy(cmdline& cl, std::string_view form, std::string_view value) {
  double v = 0;
  if (!parse_real(value, v) || !std::isfinite(v))
    fail_command_line("bad value '", value, "' for ", form,
                      " (the electronic energy in Hartree, such as -76.0266)");
  // Kept apart from the number because zero and negative energies are accepted, so no value of
  // energy could stand for "not given".
  cl.opt.has_energy = true;
  cl.opt.energy = v;
  cl.thermo_values = true;
}

void set_output(cmdline& cl, std::string_view, std::string_view value) { cl.output = value; }

void set_output_dir(cmdline& cl, std::string_view, std::string_view value) {
  cl.output_dir = value;
}

void set_help(cmdline& cl, std::string_view, std::string_view) { cl.help = true; }

void set_version(cmdline& cl, std::string_view, std::string_view) { cl.version = true; }

} // namespace

// Each row holds the long name, the short name, the value's placeholder, the words for a missing
// value, the setter and the help. A null placeholder means the option takes no value; a row with a
// placeholder needs the words as well, since the report prints them. A null help joins the row to
// the next one in the usage text, and the null setter marks "--".
const option_row option_table[] = {
    {"--compat", nullptr, nullptr, nullptr, set_compat,
     "write the layout that cclib, Open Babel, Jmol, ASE\n"
     "and pymatgen read (input orientation, charge line,\n"
     "SCF energy line, reduced masses from [RMASS] or\n"
     "[MASS] or else from the modes, force constants\n"
     "from them, a temperature)"},
    {"--hpmodes", nullptr, nullptr, nullptr, set_hpmodes,
     "before the ordinary frequency blocks, the blocks of\n"
     "five modes with five-decimal displacements that\n"
     "Gaussian writes for freq=hpmodes (cclib takes its\n"
     "displacements from them)"},
    {"--charge", nullptr, "N", "an integer", set_charge, nullptr},
    {"--multiplicity", nullptr, "M", "a whole number from 1", set_multiplicity,
     "the charge line of the --compat layout (default 0\n"
     "and 1: a Molden file does not hold them); also\n"
     "--charge N, --multiplicity M"},
    {"--int-unit", nullptr, "UNIT", "a unit (auto, au or km/mol)", set_int_unit,
     "the unit of the [INT] values: auto (the default:\n"
     "decided for each file from its layout and values,\n"
     "with a note saying what and why), au (multiplied\n"
     "by 974.85541) or km/mol (written as read), in any\n"
     "case; also --int-unit UNIT. CP2K writes au, most\n"
     "other programs km/mol"},
    {"--thermo", nullptr, nullptr, nullptr, set_thermo,
     "compute the thermochemistry of an ideal gas of rigid\n"
     "rotors and harmonic oscillators and write it in\n"
     "place of the zeros of the summary (masses of the most\n"
     "abundant isotopes; the point group and symmetry\n"
     "number from the geometry; translations, rotations and\n"
     "imaginary modes left out)"},
    {"--temperature", nullptr, "K", "a temperature in Kelvin", set_temperature, nullptr},
    {"--pressure", nullptr, "ATM", "a pressure in atm", set_pressure,
     "the temperature and pressure of --thermo (default\n"
     "298.15 K and 1 atm); also --temperature K,\n"
     "--pressure ATM"},
    {"--symmetry-number", nullptr, "N", "a whole number from 1", set_symmetry_number,
     "the rotational symmetry number of --thermo, in place\n"
     "of the one the point group gives; also\n"
     "--symmetry-number N"},
    {"--energy", nullptr, "HARTREE", "an energy in Hartree", set_energy,
     "the electronic energy (a Molden file does not hold\n"
     "it), for the SCF line and the sums of --thermo;\n"
     "without it the sums hold the corrections alone; also\n"
     "--energy HARTREE"},
    {"--output", "-o", "PATH", "a path", set_output,
     "write the output to PATH instead of beside the\n"
     "input (one Molden file only); - is standard output,\n"
     "and the console lines then go to standard error;\n"
     "also --output PATH"},
    {"--output-dir", "-d", "DIR", "a folder", set_output_dir,
     "write each output in the folder DIR (which must\n"
     "exist) under its usual name, for one Molden file or\n"
     "many; not together with -o; also --output-dir DIR"},
    {"--help", "-h", nullptr, nullptr, set_help, "show this text and exit"},
    {"--version", "-V", nullptr, nullptr, set_version, "show the version and exit"},
    {"--", nullptr, nullptr, nullptr, nullptr, "end of options: what follows are files"},
};
const size_t option_count = sizeof option_table / sizeof option_table[0];

namespace {

const option_row* find_option(std::string_view form) {
  for (size_t k = 0; k < option_count; ++k) {
    const option_row& o = option_table[k];
    // Names must match whole and in their case: --temp is not taken for --temperature, nor -oPATH
    // for -o PATH.
    if (form == o.name || (o.short_name && form == o.short_name))
      return &o;
  }
  return nullptr;
}

[[noreturn]] void fail_unknown(std::string_view arg) {
  // arg[1] exists: parse_cmdline comes here only with arguments of at least two characters.
  if (arg[1] != '-') // most likely a file name
    fail_command_line("unknown option '", arg,
                      "' (a file whose name begins with '-' goes after '--')");
  fail_command_line("unknown option '", arg, "'");
}

} // namespace

// An argument that begins with a dash and something after it is an option;
// a lone "-" is a file name, as is everything after "--". A name that
// names nothing is taken without its trailing blanks; an argument of
// blanks alone counts as none.
cmdline parse_cmdline(const std::vector<std::string>& args) {
  cmdline cl;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Where os_slash_help is false, "/?" goes on as a file name. A request for help does not end
    // the loop, so a wrong argument after it is still refused.
    if (!options_ended && os_slash_help && arg == "/?") {
      cl.help = true;
      continue;
    }
    // The size test comes first because an empty argument has no arg[0]; it also makes the reads
    // of arg[1] further down valid.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      std::string path = given_path(std::string(arg));
      if (!path.empty())
        cl.paths.push_back(path);
      continue;
    }
    // The long forms take their value after "=" too.
    std::string_view form = arg, value;
    size_t eq = arg.find('=');
    // Only the first "=" splits, and only after two dashes: --output=a=b gives the value a=b,
    // while -o=x is looked up whole and is unknown.
    bool value_given = arg[1] == '-' && eq != std::string_view::npos;
    if (value_given) {
      form = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const option_row* o = find_option(form);
    // A value for an option that takes none, as in --compat=1, is reported as an unknown option,
    // with the argument whole.
    if (!o || (value_given && !o->value))
      fail_unknown(arg);
    // This must come before the call of the setter below, which "--" does not have.
    if (!o->apply) {
      options_ended = true;
      continue;
    }
    // The next argument is taken whatever it begins with, so that --charge -1 and -o - work. It
    // also means that --output --compat names a file "--compat".
    if (o->value && !value_given && i + 1 < args.size())
      value = args[++i];
    // An option at the end of the line, an empty next argument and "--output=" all arrive here
    // with an empty value.
    if (o->value && value.empty())
      fail_command_line("option '", form, "' needs ", o->needs);
    // A repeated option runs its setter again and the last value stays: --charge=1 --charge=2
    // leaves 2.
    o->apply(cl, form, value);
  }
  if (!cl.output.empty() && !cl.output_dir.empty())
    fail_command_line("options '-o' and '--output-dir' do not go together (-o names the output "
                      "file, --output-dir the folder of the outputs)");
  if (!cl.output_dir.empty() && !os_is_dir(cl.output_dir))
    fail_command_line("the output folder ", quoted(cl.output_dir),
                      os_is_file(cl.output_dir)
                          ? " is a file (--output-dir takes a folder)"
                          : " does not exist (--output-dir takes a folder that "
                            "exists)");
  // No path at all is accepted with -o, since the path can still be asked for at the prompt.
  if (!cl.output.empty() && cl.paths.size() > 1)
    fail_command_line("option '-o' takes one Molden file, not ", cl.paths.size());
  if (!cl.output.empty() && os_is_dir(cl.output))
    fail_command_line("the output path ", quoted(cl.output),
                      " is a folder (-o takes the path of a file)");
  return cl;
}

namespace {

// The forms of a row: "-o PATH, --output=PATH".
std::string forms(const option_row& o) {
  std::string s;
  // Without a placeholder the blank and the "=" are left out too: "-h, --help".
  if (o.short_name)
    s = cat(o.short_name, o.value ? " " : "", o.value ? o.value : "", ", ");
  return cat(s, o.name, o.value ? "=" : "", o.value ? o.value : "");
}

// Where the help lines begin: forms that leave no blank before it stand on
// a line of their own.
const size_t help_column = 21;

} // namespace

std::string usage_text() {
  std::string s = "Usage: quorel [options] [MOLDEN-FILE...]\r\n"
                  "\r\n"
                  "Converts Molden files holding a vibrational analysis into text files\r\n"
                  "in the layout of a Gaussian frequency job.\r\n"
                  "\r\n"
                  "MOLDEN-FILE  the Molden files to read, each converted in turn as a run\r\n"
                  "             of its own; a file that fails does not stop the others, and\r\n"
                  "             a last line says how many were written and which failed.\r\n"
                  "             Without one the path is asked for at the prompt, until an\r\n"
                  "             existing file is named; quotes around a typed path are\r\n"
                  "             removed, and the program waits for ENTER at the end.\r\n"
                  "\r\n"
                  "The output goes beside the input (or in the folder of --output-dir):\r\n"
                  "the path up to the last dot of its file name, followed by _fake.out\r\n"
                  "(water.molden gives water_fake.out).\r\n"
                  "Two files that would give one output name are refused before anything\r\n"
                  "is written. A link there is followed; a FIFO or a device is written in\r\n"
                  "place; a regular file is replaced once the new one is complete, unless\r\n"
                  "it is read-only.\r\n"
                  "\r\n"
                  "Options:\r\n";
  std::string line = "  ";
  for (size_t k = 0; k < option_count; ++k) {
    const option_row& o = option_table[k];
    line += forms(o);
    // The forms stay in line and the next row's are added to them: "  --charge=N,
    // --multiplicity=M". The last row therefore needs a help text, or its forms would never reach
    // s.
    if (!o.help) {
      line += ", ";
      continue;
    }
    // "  --compat" has 10 characters and its help starts on the same line; "  -o PATH,
    // --output=PATH" has 24 and gets a line of its own. A line of 20 still leaves one blank.
    if (line.size() >= help_column) {
      s += line + "\r\n";
      line.clear();
    }
    std::string_view help = o.help;
    // One turn for each line of the help. After the last piece end is help.size(), so beg becomes
    // one more than that and the loop stops.
    for (size_t beg = 0; beg <= help.size();) {
      size_t end = help.find('\n', beg);
      if (end == std::string_view::npos)
        end = help.size();
      // Pads the forms on the first turn; afterwards line is empty and becomes 21 blanks, which
      // lines up the following help lines.
      line.resize(help_column, ' ');
      s += cat(line, help.substr(beg, end - beg), "\r\n");
      line.clear();
      beg = end + 1;
    }
    line = "  ";
  }
  s += "\r\n"
       "Notes and warnings go to standard error and leave the status at 0.\r\n"
       "Exit status: 0 every file written, 1 a conversion failed (no output file\r\n"
       "is left for it), 2 the command line is wrong (nothing is done).\r\n";
  return s;
}
