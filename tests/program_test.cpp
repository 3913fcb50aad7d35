// The built program on files made in a temporary folder: memory for
// inflated counts, the permissions of the output, long paths.
#include "runprog.h"

#include "driver/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string co2 = read_file(std::string(QUOREL_SOURCE_DIR) + "/examples/co2.molden");

TEST(Program, InflatedCountsEndInAReportWithinMemory) {
  // 10^5 atom lines and 10^5 frequency lines, but one short mode.
  std::string text = "[Atoms] AU\n";
  for (int i = 0; i < 100000; ++i)
    text += "H 1 1 0 0 0\n";
  text += "[FREQ]\n";
  for (int i = 0; i < 100000; ++i)
    text += "1\n";
  text += "[FR-NORM-COORD]\nvibration 1\n0 0 0\n";
  std::string dir = make_temp_dir();
  write_file(dir + "/big.molden", text);
  progopts o;
  o.cwd = dir;
  progrun r = run_quorel({"big.molden"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, 51), "end-of-file during read, unit 10, file big.molden\r\n");
  EXPECT_LT(r.maxrss_kb, 100 * 1024);
  EXPECT_EQ(list_dir(dir), std::vector<std::string>{"big.molden"});
  remove_tree(dir);
}

// The new output takes the permission bits of the file it replaces, less
// setuid, setgid and sticky; a new one gets 0666 less the umask. An earlier
// file that its owner may not write is read-only: refused, kept as it was.
TEST(Program, OutputKeepsTheModeOfTheFileItReplaces) {
  const struct {
    int earlier; // the mode of the earlier output, -1: none
    mode_t mask;
    unsigned want; // 0: refused
  } cases[] = {
      {0600, 022, 0600},  {0640, 000, 0640}, {0664, 077, 0664},  {-1, 022, 0644},
      {-1, 000, 0666},    {-1, 077, 0600},   {04755, 022, 0755}, {06775, 022, 0775},
      {01666, 022, 0666}, {0444, 022, 0},    {0400, 022, 0},     {0464, 022, 0},
  };
  for (const auto& c : cases) {
    std::string dir = make_temp_dir();
    write_file(dir + "/co2.molden", co2);
    if (c.earlier >= 0) {
      write_file(dir + "/co2_fake.out", "old");
      chmod((dir + "/co2_fake.out").c_str(), static_cast<mode_t>(c.earlier));
    }
    mode_t old = umask(c.mask);
    progopts o;
    o.cwd = dir;
    progrun r = run_quorel({"co2.molden"}, o);
    umask(old);
    std::string what = "earlier " + std::to_string(c.earlier) + " umask " + std::to_string(c.mask);
    struct stat st;
    ASSERT_EQ(stat((dir + "/co2_fake.out").c_str(), &st), 0);
    if (c.want == 0) {
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, "cannot write 'co2_fake.out': the file is read-only\r\n") << what;
      EXPECT_EQ(read_file(dir + "/co2_fake.out"), "old") << what;
      EXPECT_EQ(st.st_mode & 07777, static_cast<unsigned>(c.earlier)) << what;
    } else {
      EXPECT_EQ(r.status, 0) << what << ": " << r.err;
      EXPECT_EQ(st.st_mode & 07777, c.want) << what;
      EXPECT_NE(read_file(dir + "/co2_fake.out"), "old") << what;
    }
    EXPECT_EQ(list_dir(dir).size(), 2u) << what;
    remove_tree(dir);
  }
}

TEST(Program, LongPathsAreUsedWhole) {
  // Over 300 characters, with a dot in a folder name and none in the file's.
  std::string dir = make_temp_dir();
  std::string sub = dir;
  for (int i = 0; i < 6; ++i) {
    sub += "/" + std::string(50, static_cast<char>('a' + i)) + ".d";
    ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
  }
  std::string path = sub + "/water";
  ASSERT_GT(path.size(), 300u);
  write_file(path, co2);
  progrun r = run_quorel({path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists(path + "_fake.out"));
  EXPECT_NE(r.out.find(" Fake Gaussian output file has been written to " + path +
                       "_fake.out in current folder\r\n"),
            std::string::npos);
  EXPECT_EQ(list_dir(sub), (std::vector<std::string>{"water", "water_fake.out"}));
  remove_tree(dir);
}

TEST(Program, OutputOptionWritesInTheFolderOfItsPath) {
  // The input's folder is left as it was: the temporary file goes beside
  // the given path, not beside the input.
  std::string dir = make_temp_dir();
  std::string in = dir + "/in", res = dir + "/res";
  ASSERT_EQ(mkdir(in.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(res.c_str(), 0777), 0);
  write_file(in + "/co2.molden", co2);
  write_file(res + "/co2.log", "old");
  chmod(in.c_str(), 0555);
  progrun r = run_quorel({"--int-unit=au", "-o", res + "/co2.log", in + "/co2.molden"});
  chmod(in.c_str(), 0777);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(" Fake Gaussian output file has been written to " + res +
                       "/co2.log in current folder\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(list_dir(in), std::vector<std::string>{"co2.molden"});
  EXPECT_EQ(list_dir(res), std::vector<std::string>{"co2.log"});
  progrun plain = run_quorel({in + "/co2.molden"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(read_file(res + "/co2.log"), read_file(in + "/co2_fake.out"));

  // A folder that does not exist is a failed conversion, not a usage error.
  r = run_quorel({"--output=" + dir + "/none/co2.log", in + "/co2.molden"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("cannot create '", 0), 0u) << r.err;
  EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"in", "res"}));

  // Nor is the input ever replaced, under its own name or another spelling.
  for (const std::string& o : {in + "/co2.molden", in + "/../in/./co2.molden"}) {
    r = run_quorel({"-o", o, in + "/co2.molden"});
    EXPECT_EQ(r.status, 1) << o;
    EXPECT_NE(r.err.find("' itself"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(in + "/co2.molden"), co2);
    EXPECT_EQ(list_dir(in), (std::vector<std::string>{"co2.molden", "co2_fake.out"}));
  }
  remove_tree(dir);
}

// The whole program called again and again in one process, as the browser
// build does: each call starts afresh, whatever the one before did.
TEST(Program, RunsAgainInOneProcess) {
  std::string dir = make_temp_dir();
  write_file(dir + "/co2.molden", co2);
  write_file(dir + "/bad.molden", co2.substr(0, co2.find("[FR-NORM-COORD]") + 30));
  int saved1 = dup(1), saved2 = dup(2);
  int out = open((dir + "/console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  dup2(out, 1);
  dup2(out, 2);
  int s1 = quorel_run({dir + "/co2.molden"});
  std::string first = read_file(dir + "/co2_fake.out");
  int s2 = quorel_run({dir + "/bad.molden"});
  int s3 = quorel_run({dir + "/co2.molden", "-o", dir + "/again.out"});
  int s4 = quorel_run({dir + "/co2.molden", dir + "/co2.molden"});
  int s5 = quorel_run({"--int-unit"});
  int s6 = quorel_run({dir + "/bad.molden", dir + "/co2.molden"});
  dup2(saved1, 1);
  dup2(saved2, 2);
  close(saved1);
  close(saved2);
  close(out);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(s3, 0);
  EXPECT_EQ(s4, 1);
  EXPECT_EQ(s5, 2);
  EXPECT_EQ(s6, 1);
  EXPECT_EQ(read_file(dir + "/again.out"), first);
  EXPECT_EQ(read_file(dir + "/co2_fake.out"), first);
  std::string console = read_file(dir + "/console");
  EXPECT_NE(console.find("would both be written to"), std::string::npos) << console;
  EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"again.out", "bad.molden", "co2.molden",
                                                     "co2_fake.out", "console"}));
  remove_tree(dir);
}

} // namespace
