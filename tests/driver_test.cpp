// driver/: the output name and the typed path, the command line and its
// option table, the warnings of a run, and the wait for ENTER at the end:
// with a console window of its own the program waits after a failure, a
// warning or several files (a drop whose window would close on them);
// after a typed path it waits in any case; otherwise (a shell's console, a
// pipe) it writes and reads nothing.
#include "common/fail.h"
#include "driver/console.h"
#include "driver/options.h"
#include "driver/paths.h"
#include "driver/reports.h"
#include "os/os.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A dot starts an extension only in the last part of the path: a.b.mol loses .mol and keeps a.b,
// while the dots of run.old and run.d belong to folders and stay. Slash and backslash both end a
// folder here, on every platform, since the table has no platform switch. A name that is all
// extension leaves an empty stem, so .molden becomes _fake.out.
TEST(Paths, OutputName) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"C:\\D4DJ.mol", "C:\\D4DJ_fake.out"},
      {"C:\\data\\a.b.mol", "C:\\data\\a.b_fake.out"},
      {"C:\\run.old\\water", "C:\\run.old\\water_fake.out"},
      {"C:\\data\\water", "C:\\data\\water_fake.out"},
      {"dir/water.molden", "dir/water_fake.out"},
      {"run.d/water", "run.d/water_fake.out"},
      {"water", "water_fake.out"},
      {".molden", "_fake.out"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output_name(c.path), c.want) << c.path;
  // A long path is used whole, never cut into another name.
  std::string dir(290, 'd');
  EXPECT_EQ(output_name(dir + "/abc.molden"), dir + "/abc_fake.out");
  // 290 letters of the folder, then 13 characters of "/abc_fake.out": the slash, 3 of the stem and
  // 9 of the suffix. The size would show a cut even if both sides above were shortened alike.
  EXPECT_EQ(output_name(dir + "/abc.molden").size(), 290u + 13);
}

// --output-dir: the output's file name, put in the folder. Windows joins
// with "\\" and knows drives ("C:name"); elsewhere "/" joins, and "C:" is
// a name like any other.
TEST(Paths, OutputInAFolder) {
  // Picks the wanted text in the table, so one set of cases serves both kinds of platform.
  const bool win = os_drive_letters;
  const struct {
    const char* dir;
    const char* output_name;
    std::string want;
  } cases[] = {
      {"out", "a_fake.out", win ? "out\\a_fake.out" : "out/a_fake.out"},
      {"out/", "dir/a_fake.out", "out/a_fake.out"},
      {"out\\", "dir\\a_fake.out", win ? "out\\a_fake.out" : "out\\/a_fake.out"},
      {"/", "/tmp/x/a_fake.out", "/a_fake.out"},
      {"D:", "C:a_fake.out", win ? "D:a_fake.out" : "D:/C:a_fake.out"},
      {"res", "C:\\data\\w_fake.out", win ? "res\\w_fake.out" : "res/w_fake.out"},
  };
  // The two functions are checked as a pair, since the folder of the output name must go before
  // the new one is put on. With "D:" and "C:a_fake.out", Windows drops the C: and adds no
  // separator after the drive, giving D:a_fake.out; elsewhere the whole text is a file name and
  // the result is D:/C:a_fake.out. Away from Windows a backslash still ends a folder in the output
  // name, but a folder given as "out\" gets its "/" all the same.
  for (const auto& c : cases)
    EXPECT_EQ(in_folder(c.dir, file_name_of(c.output_name)), c.want)
        << c.dir << " " << c.output_name;
}

TEST(Paths, TypedPath) {
  EXPECT_EQ(clean_typed_path("   \"C:\\D4DJ.mol\"  "), "C:\\D4DJ.mol");
  // A quote inside the text turns into a blank instead of vanishing, so the two halves do not run
  // together. A pair of quotes with nothing between them ends up empty.
  EXPECT_EQ(clean_typed_path("a\"b"), "a b");
  EXPECT_EQ(clean_typed_path("\"\""), "");
  EXPECT_EQ(clean_typed_path("dir/x y.molden "), "dir/x y.molden");
  EXPECT_EQ(clean_typed_path(std::string(300, 'p')), std::string(300, 'p'));
  // Only spaces are cut from the end: the two after the tab go, and the tab stops the cut, so the
  // space before it stays too.
  EXPECT_EQ(trim_blanks("a \t  "), "a \t");
}

// The command line read into cl, or the report that refuses it ("" when
// it is accepted).
std::string refusal_of(const std::vector<std::string>& args, cmdline& cl) {
  try {
    // On a refusal the exception comes before the assignment, so cl keeps what the caller had in
    // it.
    cl = parse_cmdline(args);
    return "";
  } catch (const run_error& e) {
    EXPECT_EQ(e.what, refused::command_line);
    // An empty text means "accepted" to the callers, so a refusal with no message would pass for
    // success; this check makes it show.
    EXPECT_FALSE(e.msg.empty());
    return e.msg;
  }
}

// A case of a table of command lines: args read into cl, and the report
// that refuses them checked against error (nullptr: none). what: the
// arguments, for the messages. True when they are accepted, and cl's
// values are then the case's to check.
bool read_as_expected(const std::vector<const char*>& args, const char* error, cmdline& cl,
                      std::string& what) {
  // The arguments are joined before anything is checked, so that a failing check here or in the
  // caller can name its case.
  what.clear();
  for (const char* a : args)
    what += std::string(" ") + a;
  std::string got = refusal_of(std::vector<std::string>(args.begin(), args.end()), cl);
  // Comparing texts, not just success, makes an unexpected refusal print its own message.
  EXPECT_EQ(got, error ? error : "") << what;
  // The answer follows what really happened, not what the case expected: a command line accepted
  // against expectation still has its values compared by the caller.
  return got.empty();
}

// --int-unit takes auto, au and km/mol in any case; the last one given holds.
TEST(Options, IntensityUnits) {
  const struct {
    std::vector<std::string> args;
    intensity_unit unit;
  } cases[] = {
      {{}, intensity_unit::automatic},
      {{"--int-unit=au"}, intensity_unit::au},
      {{"--int-unit", "KM/MOL"}, intensity_unit::km_per_mol},
      {{"--int-unit=km/mol", "--int-unit=Auto"}, intensity_unit::automatic},
      {{"--int-unit=auto", "--int-unit", "AU"}, intensity_unit::au},
  };
  for (const auto& c : cases) {
    // A new cmdline for each case, so that no unit carries over from the case before.
    cmdline cl;
    EXPECT_EQ(refusal_of(c.args, cl), "");
    EXPECT_EQ(cl.opt.int_unit, c.unit) << c.args.size();
  }
  cmdline cl;
  // The word must match whole: "automatic" begins with the valid "auto" and is still refused. The
  // report quotes the text as it was typed and lists the units that are taken.
  EXPECT_EQ(refusal_of({"--int-unit=automatic"}, cl),
            "unknown unit 'automatic' for --int-unit (auto, au or km/mol)");
}

TEST(Options, CommandLines) {
  const struct {
    // The first entry stands in the place of the program's name and is dropped before parsing,
    // because parse_cmdline takes the arguments alone.
    std::vector<const char*> args;
    // False for a refused line; the other columns of such a row are fillers and are not compared.
    // Refused are, among others, joined short options (-hV), a value for a plain switch
    // (--compat=1) and one output for two input files.
    bool ok;
    // km_per_mol tells km/mol from the rest only: au and automatic are both false here, and the
    // test of the units above tells those two apart.
    bool compat, km_per_mol;
    bool help, version;
    // Paths keep their order and lose blanks at the end ("b " gives "b"); an argument of blanks
    // alone is no path. That is why --output=- with "a" and " " is accepted: it counts as one
    // file. After "--" everything is a path, even -h, and a lone "-" is a path as well.
    std::vector<std::string> paths;
    // Empty when no output was asked for. The argument after -o or --output is its value even when
    // it starts with a dash, as -w.log does, and the last one given holds, so that row ends with
    // v.log.
    const char* output;
  } cases[] = {
      {{"q"}, true, false, false, false, false, {}, ""},
      {{"q", "a.molden", "b.molden", "c"},
       true,
       false,
       false,
       false,
       false,
       {"a.molden", "b.molden", "c"},
       ""},
      {{"q", "a.molden", "--compat", "b "}, true, true, false, false, false, {"a.molden", "b"}, ""},
      {{"q", "  ", "a"}, true, false, false, false, false, {"a"}, ""},
      {{"q", "--compat", "a"}, true, true, false, false, false, {"a"}, ""},
      {{"q", "a", "--compat"}, true, true, false, false, false, {"a"}, ""},
      {{"q", "--int-unit=km/mol", "--int-unit", "au", "a"},
       true,
       false,
       false,
       false,
       false,
       {"a"},
       ""},
      {{"q", "--int-unit", "km/mol"}, true, false, true, false, false, {}, ""},
      {{"q", "--int-unit=KM/MOL"}, true, false, true, false, false, {}, ""},
      {{"q", "--int-unit=Km/Mol", "--int-unit", "AU"}, true, false, false, false, false, {}, ""},
      {{"q", "--", "--compat"}, true, false, false, false, false, {"--compat"}, ""},
      {{"q", "--", "a", "-h"}, true, false, false, false, false, {"a", "-h"}, ""},
      {{"q", "--version", "--help"}, true, false, false, true, true, {}, ""},
      {{"q", "-V", "-h"}, true, false, false, true, true, {}, ""},
      {{"q", "-", "x"}, true, false, false, false, false, {"-", "x"}, ""},
      {{"q", "-o", "out/w.log", "a"}, true, false, false, false, false, {"a"}, "out/w.log"},
      {{"q", "a", "--output=w.log"}, true, false, false, false, false, {"a"}, "w.log"},
      {{"q", "--output", "-w.log", "-o", "v.log", "a"},
       true,
       false,
       false,
       false,
       false,
       {"a"},
       "v.log"},
      {{"q", "-o", "-", "a"}, true, false, false, false, false, {"a"}, "-"},
      {{"q", "--output=-", "a", " "}, true, false, false, false, false, {"a"}, "-"},
      {{"q", "-o", "w.log"}, true, false, false, false, false, {}, "w.log"},
      {{"q", "-o", "w.log", "a", "b"}, false, false, false, false, false, {}, ""},
      {{"q", "a", "b", "--output=-"}, false, false, false, false, false, {}, ""},
      {{"q", "-x"}, false, false, false, false, false, {}, ""},
      {{"q", "-hV"}, false, false, false, false, false, {}, ""},
      {{"q", "a", "-o"}, false, false, false, false, false, {}, ""},
      {{"q", "--output=", "a"}, false, false, false, false, false, {}, ""},
      {{"q", "--int-unit"}, false, false, false, false, false, {}, ""},
      {{"q", "--int-unit=kcal/mol"}, false, false, false, false, false, {}, ""},
      {{"q", "--compat=1"}, false, false, false, false, false, {}, ""},
  };
  for (const auto& c : cases) {
    cmdline cl;
    bool ok = refusal_of(std::vector<std::string>(c.args.begin() + 1, c.args.end()), cl).empty();
    std::string what;
    for (size_t i = 1; i < c.args.size(); ++i)
      what += std::string(" ") + c.args[i];
    EXPECT_EQ(ok, c.ok) << what;
    // A refused line leaves cl at its defaults, so there is nothing more to compare.
    if (!ok)
      continue;
    EXPECT_EQ(cl.opt.compat, c.compat) << what;
    EXPECT_EQ(cl.opt.int_unit == intensity_unit::km_per_mol, c.km_per_mol) << what;
    EXPECT_EQ(cl.help, c.help) << what;
    EXPECT_EQ(cl.version, c.version) << what;
    EXPECT_EQ(cl.paths, c.paths) << what;
    EXPECT_EQ(cl.output, c.output) << what;
  }
  std::string usage = usage_text();
  // The comma in "-h," matters: a bare "-h" would already be found inside "--help", and a missing
  // short form would go unnoticed.
  for (const char* opt : {"--compat", "--int-unit", "--help", "-h,", "--version", "-V,", "-o PATH,",
                          "--output=PATH", "MOLDEN-FILE", "prompt", "_fake.out", "pymatgen",
                          "--hpmodes", "--charge=N", "--multiplicity=M"})
    EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

// Every option that takes a value says the same when the value is absent,
// empty after "=" or an empty next argument.
TEST(Options, MissingValuesAlike) {
  // Counts the options tried, so that a table without any option that takes a value fails at the
  // end instead of passing with nothing checked.
  int checked = 0;
  for (size_t k = 0; k < option_count; ++k) {
    const option_row& o = option_table[k];
    if (!o.value)
      continue;
    // The report is built from the row's own texts, so a new row with a value is covered without a
    // change here.
    std::string want = std::string("option '") + o.name + "' needs " + o.needs;
    // The three ways to leave a value out: the option comes last, nothing follows the "=", or the
    // next argument is empty. Each list has at least two entries, which the message below relies
    // on when it prints args[1].
    for (std::vector<std::string> args : {std::vector<std::string>{"a", o.name},
                                          {std::string(o.name) + "=", "a"},
                                          {o.name, "", "a"}}) {
      cmdline cl;
      EXPECT_EQ(refusal_of(args, cl), want) << args[0] << " " << args[1];
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

namespace {

// The man page as text: roff's "\-" is a dash; font changes and the
// no-break and zero-width escapes go.
std::string man_page_text() {
  // The source folder is a macro that must be a string literal, as it is joined to the rest of the
  // path at compile time. If the file cannot be opened the page comes out empty, which the caller
  // checks for.
  std::ifstream in(QUOREL_SOURCE_DIR "/docs/quorel.1.in", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 0; i < page.size(); ++i) {
    // A backslash as the very last byte is copied like any other character, since there is no next
    // byte to look at.
    if (page[i] != '\\' || i + 1 == page.size()) {
      text += page[i];
      continue;
    }
    char c = page[i + 1];
    // This is what makes options searchable: \-\-compat in the source becomes --compat.
    if (c == '-') {
      text += '-';
      ++i;
    } else if (c == 'f' && i + 2 < page.size()) {
      // Skips the rest of the font change, with the loop's own step taking the last character. \fB
      // is 3 characters, so i moves 2 and then 1; \f(CW is 5, so i moves 4 and then 1.
      i += page[i + 2] == '(' ? 4 : 2;
    } else if (c == '%' || c == '&' || c == 'c') {
      ++i;
    } else {
      // An escape not handled above keeps its backslash, and the character after it is read as
      // plain text in the next round.
      text += page[i];
    }
  }
  return text;
}

// True when text holds word with no letter, digit or dash on either side.
bool has_word(const std::string& text, const std::string& word) {
  // The dash counts as part of a word so that -h is not found inside --help, nor --output inside
  // --output-dir. The cast is needed because isalnum is undefined for negative char values, which
  // bytes above 127 can be.
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  // A hit inside a longer word does not end the search; it goes on one character further, as the
  // word may stand alone later in the text.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    // The start and the end of the text count as word borders, and testing the position first
    // keeps the index within the text.
    bool before = at > 0 && part(text[at - 1]);
    bool after = at + word.size() < text.size() && part(text[at + word.size()]);
    if (!before && !after)
      return true;
  }
  return false;
}

} // namespace

// Each form of each option is in the usage text and in the man page.
TEST(Options, UsageAndManPageNameEveryOption) {
  std::string usage = usage_text(), page = man_page_text();
  // Stops the test here, since with an unreadable page every option would be reported as missing.
  ASSERT_FALSE(page.empty());
  for (size_t k = 0; k < option_count; ++k) {
    const option_row& o = option_table[k];
    for (const char* form : {o.name, o.short_name}) {
      // An option without a short form has a null pointer there.
      if (!form)
        continue;
      EXPECT_TRUE(has_word(usage, form)) << form << " is not in the usage text";
      EXPECT_TRUE(has_word(page, form)) << form << " is not in the man page";
    }
  }
}

TEST(Options, HpmodesChargeAndMultiplicity) {
  const struct {
    // These lists hold the arguments alone, with no program name in front.
    std::vector<const char*> args;
    const char* error; // nullptr: accepted
    // The defaults from here down let a refused row give just its arguments and its report; they
    // are also the values expected when an option is absent.
    bool hpmodes = false;
    // The range is that of int32_t: -2147483648 is its lowest value and is accepted, while
    // 2147483648 is one above its highest and is refused.
    int32_t charge = 0, multiplicity = 1;
    // Tells whether either option was given, not whether a value changed: --multiplicity=1 sets
    // it, and so does --charge=1 followed by --charge=0.
    bool given = false;
  } cases[] = {
      {{"--hpmodes", "a"}, nullptr, true, 0, 1, false},
      {{"--charge=-1", "--multiplicity=2"}, nullptr, false, -1, 2, true},
      {{"--charge", "+2", "--multiplicity", "3", "a"}, nullptr, false, 2, 3, true},
      {{"--charge", "-1", "a"}, nullptr, false, -1, 1, true}, // a value, not an option
      {{"--charge=-2147483648"}, nullptr, false, INT32_MIN, 1, true},
      {{"--multiplicity=1"}, nullptr, false, 0, 1, true},
      {{"--charge=1", "--charge=0"}, nullptr, false, 0, 1, true}, // the last one holds
      {{"--charge=1.5"}, "bad value '1.5' for --charge (an integer, such as 0, -1 or 2)"},
      {{"--charge=2147483648"},
       "bad value '2147483648' for --charge (an integer, such as 0, -1 or 2)"},
      {{"--charge="}, "option '--charge' needs an integer"},
      {{"a", "--charge"}, "option '--charge' needs an integer"},
      {{"--multiplicity=0"},
       "bad value '0' for --multiplicity (a whole number from 1: 1 "
       "singlet, 2 doublet, 3 triplet)"},
      {{"--multiplicity", "two"},
       "bad value 'two' for --multiplicity (a whole number from 1: "
       "1 singlet, 2 doublet, 3 triplet)"},
      {{"--multiplicity"}, "option '--multiplicity' needs a whole number from 1"},
      {{"--hpmodes=1"}, "unknown option '--hpmodes=1'"},
  };
  for (const auto& c : cases) {
    cmdline cl;
    std::string what;
    if (!read_as_expected(c.args, c.error, cl, what))
      continue;
    EXPECT_EQ(cl.opt.hpmodes, c.hpmodes) << what;
    EXPECT_EQ(cl.opt.charge, c.charge) << what;
    EXPECT_EQ(cl.opt.multiplicity, c.multiplicity) << what;
    EXPECT_EQ(cl.charge_mult, c.given) << what;
  }
}

// The warnings of a run, one line each, in this order: --charge or
// --multiplicity without --compat, the intensity unit, fields of asterisks.
TEST(Warnings, Texts) {
  // cl, m and out are carried through the whole test; each step changes a few fields and the
  // expected list grows with them, so the steps cannot be reordered.
  cmdline cl;
  model m;
  sink out;
  out.name = "w_fake.out";
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), std::vector<std::string>{});

  out.ch.overflow_count = 1;
  out.ch.first_overflow_line = 30;
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out),
            std::vector<std::string>{"quorel: warning: 1 value too wide for its field was written "
                                     "as asterisks in w_fake.out, on line 30; readers of Gaussian "
                                     "output may stop there"});

  m.largest_int_value = 0.1262795; // 4 decimals, as in the output
  // The unit asked for and the unit used are both set, as after a run with --int-unit. A small
  // value taken as km/mol adds no line about the unit.
  m.opt.int_unit = m.unit_used = intensity_unit::km_per_mol;
  m.unit_reason = unit_evidence::option;
  out.ch.overflow_count = 12;
  std::vector<std::string> want = {
      "quorel: warning: 12 values too wide for their fields were written as asterisks in "
      "w_fake.out, the first on line 30; readers of Gaussian output may stop there"};
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want);

  cl.charge_mult = true;
  cl.opt.compat = true;
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want); // used by --compat
  cl.opt.compat = false;
  // Put in front, because the order of the lines is part of what is checked.
  want.insert(want.begin(),
              "quorel: warning: --charge and --multiplicity set the charge line of the --compat "
              "layout; the plain layout has none, so they were not used");
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want);

  // 82.72 atomic units make 80640.0395 km/mol, a factor of about 974.86, which is far too strong
  // for a band. The unit was still given by the option, as unit_reason from above says, so the
  // text has "(as asked)".
  m.largest_int_value = 82.72;
  m.opt.int_unit = m.unit_used = intensity_unit::au;
  // One place after the start: behind the line on the charge and before the one on asterisks.
  want.insert(want.begin() + 1,
              "quorel: warning: w.molden: the largest [INT] value, 82.7200, taken as atomic units "
              "(as asked) gives 80640.0395 km/mol, more than any real band; if the file holds "
              "km/mol, convert it again with --int-unit=km/mol");
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), want);
}

// All rows follow one rule: wait if the path was typed, or if the console is the program's own and
// there was a failure, a warning or more than one file. So {1, 0, 0} in a console of its own does
// not wait, while {3, 0, 0} does.
TEST(WaitAtEnd, WhenItComes) {
  const struct {
    int file_count, failed_count, warned_count;
    bool typed, own_console, wait;
  } cases[] = {
      {1, 0, 0, false, false, false}, {1, 0, 0, false, true, false}, {1, 1, 0, false, false, false},
      {1, 1, 0, false, true, true},   {1, 0, 0, true, false, true},  {1, 1, 0, true, false, false},
      {1, 1, 0, true, true, true},    {3, 1, 0, false, true, true},  {3, 0, 0, false, true, true},
      {3, 2, 1, false, false, false}, {1, 0, 1, false, true, true},  {1, 0, 1, false, false, false},
      {3, 0, 0, false, false, false}, {2, 0, 1, false, true, true},  {1, 0, 1, true, false, true},
  };
  for (const auto& c : cases) {
    // The tally's asked field is left at its default here; the next test sets it.
    run_tally t;
    t.file_count = c.file_count;
    t.failed_count = c.failed_count;
    t.warned_count = c.warned_count;
    t.typed = c.typed;
    EXPECT_EQ(wait_at_end(t, c.own_console), c.wait)
        << c.file_count << " files, " << c.failed_count << " failed, " << c.warned_count
        << " warned, typed " << c.typed << ", own console " << c.own_console;
  }
}

// A note that asks the user to choose (the [INT] unit assumed) keeps a
// console of its own open, as a warning does.
TEST(WaitAtEnd, AfterANoteThatAsks) {
  run_tally t;
  t.file_count = 1;
  // One file with no failure, no warning and no typed path would not wait, so this field alone
  // decides the first result.
  t.asked = true;
  EXPECT_TRUE(wait_at_end(t, true));
  EXPECT_FALSE(wait_at_end(t, false));
}

// The summary after several files: counts, warnings only when there are
// some, every failed file named as given.
TEST(Summary, Texts) {
  // The number written is the files less the failed ones: 3 files with 1 failed give 2 written.
  // The warnings are counted among those written, and their bracket is left out at 0.
  const struct {
    int file_count, warned_count;
    std::vector<std::string> failed;
    const char* line;
  } cases[] = {
      {2, 0, {}, " 2 files: 2 written, none failed"},
      {3, 2, {}, " 3 files: 3 written (2 with warnings), none failed"},
      {3, 1, {"b.molden"}, " 3 files: 2 written (1 with warnings), 1 failed: 'b.molden'"},
      {4, 0, {"a b.molden", "*.mol"}, " 4 files: 2 written, 2 failed: 'a b.molden', '*.mol'"},
      {2, 0, {"a", "b"}, " 2 files: 0 written, 2 failed: 'a', 'b'"},
  };
  for (const auto& c : cases) {
    sink con;
    write_summary(con, c.file_count, c.warned_count, c.failed);
    // The text starts with a line end of its own, which sets the summary apart from what came
    // before it.
    EXPECT_EQ(con.ch.buf, std::string("\r\n") + c.line + "\r\n");
  }
}

TEST(WaitEnter, AsksForEnterAndTakesOneLine) {
  sink con; // kept in its channel
  typed_input in;
  // The first line is empty, a bare CR LF as ENTER gives it. It must be taken up to its LF and no
  // further, so that the text behind it stays pending.
  in.pending = "\r\nnot taken\n";
  wait_enter(con, in);
  EXPECT_EQ(con.ch.buf, " Press ENTER button to exit\r\n");
  EXPECT_EQ(in.pending, "not taken\n");
}

TEST(WaitEnter, AtTheEndOfInputDoesNotHang) {
  sink con;
  typed_input in;
  in.ended = true; // the end of input came at the prompt
  // Nothing is pending and no more can come, so the call has to return after writing the prompt
  // instead of asking for a line again.
  wait_enter(con, in);
  EXPECT_EQ(con.ch.buf, " Press ENTER button to exit\r\n");
}

// With --thermo in the plain layout the multiplicity is used (the
// electronic entropy); only a charge is not.
TEST(Warnings, ChargeAndMultiplicityWithThermochemistry) {
  model m;
  sink out;
  out.name = "w_fake.out";
  cmdline cl;
  // One flag stands for both options, so the warning has to tell them apart by other means.
  cl.charge_mult = true;
  cl.opt.thermo = true;
  cl.opt.multiplicity = 3;
  // The charge is still 0 here, so only the multiplicity is in play and it was used: no warning,
  // although the flag is set.
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out), std::vector<std::string>{});
  cl.opt.charge = -1;
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out),
            std::vector<std::string>{
                "quorel: warning: --charge sets the charge line of the --compat layout; the "
                "plain layout has none, so it was not used (--multiplicity was, for the "
                "thermochemistry)"});
  // With the thermochemistry off again, the charge and multiplicity give their one line as before,
  // and values set for a thermochemistry that is not run add a second. Only the count is checked,
  // not the texts.
  cl.opt.thermo = false;
  cl.thermo_values = true;
  EXPECT_EQ(run_warnings(cl, "w.molden", m, out).size(), 2u);
}

TEST(Options, Thermochemistry) {
  const struct {
    std::vector<const char*> args;
    const char* error; // nullptr: accepted
    // These are the values that hold when the options are absent, so a row needs to name only what
    // it changes, up to the last such column.
    double temperature = 298.15, pressure = 1;
    int32_t symmetry_number = 0;
    // Kept apart from the energy itself because 0 is a valid energy: --energy=0 expects true and
    // 0, no option expects false and 0.
    bool has_energy = false;
    double energy = 0;
  } cases[] = {
      {{"--thermo", "a"}, nullptr},
      {{"--temperature=500", "--pressure", "2.5"}, nullptr, 500, 2.5},
      {{"--temperature", "1e3", "--pressure=+.5"}, nullptr, 1000, 0.5},
      {{"--symmetry-number=12"}, nullptr, 298.15, 1, 12},
      {{"--energy", "-76.0266", "a"}, nullptr, 298.15, 1, 0, true, -76.0266}, // a value
      {{"--energy=0"}, nullptr, 298.15, 1, 0, true, 0},
      {{"--energy=-1.5D2"}, nullptr, 298.15, 1, 0, true, -150},
      {{"--temperature=0"},
       "bad value '0' for --temperature (a number greater than 0, such as 298.15)"},
      {{"--temperature=-5"},
       "bad value '-5' for --temperature (a number greater than 0, such as 298.15)"},
      {{"--temperature=inf"},
       "bad value 'inf' for --temperature (a number greater than 0, such as 298.15)"},
      {{"--temperature=nan"},
       "bad value 'nan' for --temperature (a number greater than 0, such as 298.15)"},
      {{"--temperature=300K"},
       "bad value '300K' for --temperature (a number greater than 0, such as 298.15)"},
      {{"--temperature"}, "option '--temperature' needs a temperature in Kelvin"},
      {{"--pressure=0"},
       "bad value '0' for --pressure (a number greater than 0, such as 1 or 0.5)"},
      {{"--pressure", "one"},
       "bad value 'one' for --pressure (a number greater than 0, such as 1 or 0.5)"},
      {{"--pressure="}, "option '--pressure' needs a pressure in atm"},
      {{"--symmetry-number=0"},
       "bad value '0' for --symmetry-number (a whole number from 1, such as 2 for water or 12 "
       "for methane)"},
      {{"--symmetry-number=2.0"},
       "bad value '2.0' for --symmetry-number (a whole number from 1, such as 2 for water or 12 "
       "for methane)"},
      {{"--energy=abc"},
       "bad value 'abc' for --energy (the electronic energy in Hartree, such as -76.0266)"},
      {{"--energy=-inf"},
       "bad value '-inf' for --energy (the electronic energy in Hartree, such as -76.0266)"},
      {{"--energy"}, "option '--energy' needs an energy in Hartree"},
      {{"--thermo=yes"}, "unknown option '--thermo=yes'"},
  };
  for (const auto& c : cases) {
    cmdline cl;
    std::string what;
    if (!read_as_expected(c.args, c.error, cl, what))
      continue;
    // Doubles are compared exactly, which works because the parsed text and the literal in the
    // table give the same nearest double. An exponent may be written with D, so -1.5D2 is -150.
    EXPECT_EQ(cl.opt.temperature, c.temperature) << what;
    EXPECT_EQ(cl.opt.pressure, c.pressure) << what;
    EXPECT_EQ(cl.opt.symmetry_number, c.symmetry_number) << what;
    EXPECT_EQ(cl.opt.has_energy, c.has_energy) << what;
    EXPECT_EQ(cl.opt.energy, c.energy) << what;
    // Works out from the row whether any value was given, as a difference from the defaults. This
    // holds only while no row passes a default outright, such as --pressure=1. --thermo alone is a
    // switch and does not count as a value.
    bool values = c.temperature != 298.15 || c.pressure != 1 || c.symmetry_number || c.has_energy;
    EXPECT_EQ(cl.thermo_values, values) << what;
  }
}

} // namespace
