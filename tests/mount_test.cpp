// Outputs on file systems mounted for the test: a folder that compares
// names without regard to case, a close that fails, a file system without
// chmod. Each needs root and FUSE, and skips, saying why, without them.
#include "mounts.h"
#include "runprog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const std::string source = QUOREL_SOURCE_DIR;
const std::string co2 = read_file(source + "/examples/co2.molden");
const std::string co2_out = read_file(source + "/tests/outputs/co2_fake.out");

// Two inputs whose outputs differ only in case are one output in a folder
// that ignores case, and are refused before anything is written; in one
// that does not, and for names that differ otherwise, both are written.
TEST(Mounted, NamesDifferingInCaseAreOneWhereTheFolderSaysSo) {
  tempdir d;
  make_dir(d.path + "/ntfs");
  make_dir(d.path + "/plain");
  mounted m;
  mount_ignore_case(m, d.path + "/ntfs.img", d.path + "/ntfs");
  SKIP_UNLESS_MOUNTED(m);
  const struct {
    std::string folder;
    std::vector<std::string> inputs;
    bool clash;
  } cases[] = {
      {"ntfs", {"W.mol", "w.molden"}, true},
      {"ntfs", {"Co2.molden", "cO2.mol"}, true},
      {"ntfs", {"W.mol", "x.molden"}, false},
      {"plain", {"W.mol", "w.molden"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + ": " + c.inputs[0] + " " + c.inputs[1]);
    const std::string dir = d.path + "/" + c.folder + "/" + c.inputs[0] + c.inputs[1];
    make_dir(dir);
    for (const std::string& in : c.inputs)
      write_file(dir + "/" + in, co2);
    progopts o;
    o.cwd = dir;
    progrun r = run_quorel(c.inputs, o);
    std::vector<std::string> outs;
    for (const std::string& in : c.inputs)
      outs.push_back(in.substr(0, in.find('.')) + "_fake.out");
    if (c.clash) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("' would both be written to '"), std::string::npos) << r.err;
      EXPECT_FALSE(exists(dir + "/" + outs[0]));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(read_file(dir + "/" + outs[0]), co2_out);
      EXPECT_EQ(read_file(dir + "/" + outs[1]), co2_out);
    }
    EXPECT_FALSE(has_tmp(dir));
  }
}

// A folder on the fault-injecting file system with these flags (see
// tests/fs/faultfs.py), over a folder of d's; m is its mount.
std::string faultfs_folder(const tempdir& d, mounted& m, const std::vector<std::string>& flags) {
  make_dir(d.path + "/back");
  make_dir(d.path + "/mnt");
  mount_faultfs(m, d.path + "/back", d.path + "/mnt", flags);
  return d.path + "/mnt";
}

// A close that fails (the file system writes the data back then) is seen
// before the rename: the report, and the earlier output as it was.
TEST(Mounted, CloseErrorLeavesTheEarlierOutput) {
  tempdir d;
  mounted m;
  const std::string dir = faultfs_folder(d, m, {"--fail-flush", ".quorel-*"});
  SKIP_UNLESS_MOUNTED(m);
  write_file(dir + "/co2.molden", co2);
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "replacing an earlier output" : "a new output");
    if (earlier)
      write_file(dir + "/co2_fake.out", "earlier");
    progopts o;
    o.cwd = dir;
    progrun r = run_quorel({"co2.molden"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write 'co2_fake.out': Input/output error"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("has been written"), std::string::npos) << r.out;
    if (earlier)
      EXPECT_EQ(read_file(dir + "/co2_fake.out"), "earlier");
    else
      EXPECT_FALSE(exists(dir + "/co2_fake.out"));
    EXPECT_FALSE(has_tmp(dir));
    std::remove((dir + "/co2_fake.out").c_str());
  }
}

// Where the file system has no chmod, the permission bits are not copied,
// as cp does not copy them there, and the output is written.
TEST(Mounted, NoChmodStillWritesTheOutput) {
  tempdir d;
  mounted m;
  const std::string dir = faultfs_folder(d, m, {"--no-chmod"});
  SKIP_UNLESS_MOUNTED(m);
  write_file(dir + "/co2.molden", co2);
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "replacing an earlier output" : "a new output");
    if (earlier)
      write_file(dir + "/co2_fake.out", "earlier");
    progopts o;
    o.cwd = dir;
    progrun r = run_quorel({"co2.molden"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir + "/co2_fake.out"), co2_out);
    EXPECT_FALSE(has_tmp(dir));
  }
}

} // namespace
