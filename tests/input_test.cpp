// Which file is read, on the built program: a name given with trailing
// blanks, a Molden file that changes while it is read, files closed after
// a failure.
#include "runprog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string source = QUOREL_SOURCE_DIR;
const std::string co2 = read_file(source + "/examples/co2.molden");
const std::string co2_out = read_file(source + "/tests/outputs/co2_fake.out");
const std::string water = read_file(source + "/tests/inputs/water-kmmol.molden");
const std::string water_out = read_file(source + "/tests/outputs/water-kmmol_fake.out");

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

// The bytes written on standard output before the Molden file is opened:
// the banner, as a run whose file is missing shows it.
size_t banner_size() { return run_quorel({"missing.molden"}).out.size(); }

// True once process pid waits in a write on its standard output.
bool writing_stdout(int pid) {
  std::string sys = read_file("/proc/" + std::to_string(pid) + "/syscall");
  return sys.rfind("1 0x1 ", 0) == 0;
}

// A Molden file changed while the program reads it is reported, and
// nothing is written: the program is held between reading the geometry and
// reading the modes (its progress line waits for room in a full pipe) while
// the file changes.
TEST(InputChanges, WhileReadingIsReported) {
  if (read_file("/proc/self/syscall").empty())
    GTEST_SKIP() << "no /proc/PID/syscall here to see the program wait";
  const size_t banner = banner_size();
  ASSERT_GT(banner, 0u);
  std::string co2_changed = co2; // the same size, other frequencies
  co2_changed.replace(co2_changed.find("655.4321"), 8, "700.0000");
  const struct {
    const char* how;
    void (*change)(const std::string& path, const std::string& bytes);
  } cases[] = {
      {"rewritten in place, same size",
       [](const std::string& path, const std::string& bytes) { write_file(path, bytes); }},
      {"grown in place",
       [](const std::string& path, const std::string& bytes) { write_file(path, bytes + "\n"); }},
      {"cut short in place, so that the reading fails",
       [](const std::string& path, const std::string& bytes) {
         write_file(path, bytes.substr(0, bytes.find("[FREQ]")));
       }},
      {"replaced by another file",
       [](const std::string& path, const std::string& bytes) {
         write_file(path + ".new", bytes);
         std::rename((path + ".new").c_str(), path.c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    tempdir d;
    const std::string in = d.path + "/co2.molden";
    write_file(in, co2);
    // An hour old, so that any change shows in its time.
    struct timespec past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, in.c_str(), past, 0), 0);

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    if (fcntl(p[1], F_SETPIPE_SZ, 4096) != 4096) {
      close(p[0]);
      close(p[1]);
      GTEST_SKIP() << "a pipe of one page cannot be had here";
    }
    // Room for the banner and no more.
    ASSERT_LT(banner, 4096u);
    std::string fill(4096 - banner, 'x');
    ASSERT_EQ(write(p[1], fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
    childopts o;
    o.cwd = d.path;
    o.logdir = d.path;
    o.stdout_fd = p[1];
    child ch = start_quorel({"co2.molden"}, o);
    close(p[1]);
    bool held = false;
    for (int i = 0; i < 2000 && !held; ++i) {
      held = writing_stdout(ch.pid);
      if (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (held)
      c.change(in, co2_changed);
    std::string out;
    std::thread drain([&] {
      char buf[4096];
      for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    });
    wait_child(ch);
    drain.join();
    close(p[0]);
    ASSERT_TRUE(held) << "the program never waited at its progress line";
    std::string err = read_file(d.path + "/stderr");
    EXPECT_EQ(WEXITSTATUS(ch.status), 1) << err;
    EXPECT_NE(err.find("cannot read 'co2.molden': it changed while it was read"), std::string::npos)
        << err;
    EXPECT_FALSE(exists(d.path + "/co2_fake.out"));
    EXPECT_FALSE(has_tmp(d.path));
  }
}

// Each file of a run is closed when its conversion ends, failed or not: a
// long run of bad files never runs out of file handles for the good ones.
TEST(InputFiles, ClosedAfterAFailure) {
  tempdir d;
  std::vector<std::string> args;
  for (int i = 0; i < 40; ++i) {
    args.push_back("bad" + std::to_string(i) + ".molden");
    write_file(d.path + "/" + args.back(), "[Atoms] AU\nC 1 6 0 0 x\n");
  }
  args.push_back("co2.molden");
  write_file(d.path + "/co2.molden", co2);
  progopts o;
  o.cwd = d.path;
  o.open_files = 24;
  progrun r = run_quorel(args, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("Too many open files"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad39.molden:2: "), std::string::npos) << r.err;
  EXPECT_EQ(read_file(d.path + "/co2_fake.out"), co2_out);
}

} // namespace
