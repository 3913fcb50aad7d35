// Which file is read, on the built program: a name given with trailing
// blanks.
#include "runprog.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const std::string source = QUOREL_SOURCE_DIR;
const std::string co2 = read_file(source + "/tests/inputs/co2.molden");
const std::string co2_out = read_file(source + "/tests/cases/co2_example/out/co2_fake.out");
const std::string water = read_file(source + "/tests/inputs/water-kmmol.molden");
const std::string water_out = read_file(source + "/tests/cases/several_files/out/water_fake.out");

// A name that exists as given is read as given, trailing blanks and all;
// only a name that names nothing is read without its trailing blanks.
TEST(InputNames, TrailingBlanksAreTrimmedOnlyFromANameThatIsNotThere) {
  const struct {
    std::vector<std::pair<std::string, const std::string*>> files;
    std::string arg, out;
    const std::string* want;
  } cases[] = {
      {{{"t.molden", &co2}, {"t.molden ", &water}}, "t.molden ", "t_fake.out", &water_out},
      {{{"t.molden ", &water}}, "t.molden ", "t_fake.out", &water_out},
      {{{"t.molden", &co2}}, "t.molden  ", "t_fake.out", &co2_out},
      {{{"abc", &co2}, {"abc ", &water}}, "abc ", "abc _fake.out", &water_out},
      {{{"abc", &co2}}, "abc ", "abc_fake.out", &co2_out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.arg + "' with " + std::to_string(c.files.size()) + " files");
    tempdir d;
    for (const auto& f : c.files)
      write_file(d.path + "/" + f.first, *f.second);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({c.arg}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d.path + "/" + c.out), *c.want);
    // With a second file, the names are compared before the run as they
    // are read.
    write_file(d.path + "/other.molden", co2);
    std::remove((d.path + "/" + c.out).c_str());
    r = run_quorel({c.arg, "other.molden"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d.path + "/" + c.out), *c.want);
    EXPECT_EQ(read_file(d.path + "/other_fake.out"), co2_out);
  }
}

} // namespace
