// Where the output goes, on the built program: -o -, FIFOs and devices
// written in place (and given nothing from a failed run), a FIFO without a
// reader, symbolic links followed, kinds that are refused, a
// temporary file swapped by another user of the folder, the folder renamed
// during a run, the owner kept, the console onto the input, memory running
// out while the arguments are read.
#include "runprog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string source = QUOREL_SOURCE_DIR;
const std::string co2 = read_file(source + "/examples/co2.molden");
const std::string co2_out = read_file(source + "/tests/outputs/co2_fake.out");
const std::string trailer = "\r\n Normal termination of Gaussian\r\n";

bool complete(const std::string& out) {
  return out.size() > trailer.size() &&
         out.compare(out.size() - trailer.size(), trailer.size(), trailer) == 0;
}

mode_t kind_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A Molden file of atom_count atoms and three modes: about 200 bytes an atom in,
// more out, so that a run lasts a while.
std::string generated(long atom_count) {
  std::string s = "[Molden Format]\n[Atoms] AU\n";
  for (long k = 1; k <= atom_count; ++k)
    s += "C " + std::to_string(k) + " 6 0.5 -1.25 2.0\n";
  s += "[FREQ]\n100.5\n200.5\n300.5\n[FR-NORM-COORD]\n";
  for (int i = 1; i <= 3; ++i) {
    s += "vibration " + std::to_string(i) + "\n";
    for (long k = 0; k < atom_count; ++k)
      s += "-0.125 0.25 0.5\n";
  }
  return s;
}

// Reads a FIFO from before the program opens it to the program's close:
// the read end is opened without waiting for a writer, so the program
// always finds a reader, and a program that never opens it leaves got
// empty once finish is called.
struct fifo_reader {
  int fd;
  std::string got;
  std::atomic<bool> stop{false};
  std::thread t;
  explicit fifo_reader(const std::string& path)
      : fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    t = std::thread([this] {
      for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, 50); // in or hung up, only once a writer came
        bool done = stop;
        if (ready <= 0 && !done)
          continue;
        char buf[65536];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
          got.append(buf, static_cast<size_t>(n));
        else if (n == 0 || done || errno != EAGAIN)
          break;
      }
    });
  }
  // What the FIFO was given, after the program has ended.
  std::string finish() {
    stop = true;
    t.join();
    close(fd);
    return got;
  }
};

// Waits up to seconds for c to end; false, and c killed, when it had not.
bool wait_for(child& c, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (waitpid(c.pid, &c.status, WNOHANG) == c.pid)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(c.pid, SIGKILL);
  wait_child(c);
  return false;
}

// -o -: the output is all that standard output holds, the console lines go
// to standard error; a failure is reported there with status 1.
TEST(Targets, StandardOutput) {
  tempdir d;
  write_file(d.path + "/co2.molden", co2);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"co2.molden", "-o", "-"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, co2_out);
  EXPECT_NE(r.err.find(" Fake Gaussian output file has been written to standard output"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"co2.molden"});
  // /dev/stdout, a link to a pipe here, is written in place, the console
  // lines with it.
  r = run_quorel({"co2.molden", "-o", "/dev/stdout"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(co2_out), std::string::npos);
  EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"co2.molden"});
  r = run_quorel({"--output=-", "missing.molden"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot open 'missing.molden'"), std::string::npos) << r.err;
}

// A FIFO and a character device are written in place and stay what they
// are; nothing else appears in their folder.
TEST(Targets, FifoAndDeviceWrittenInPlace) {
  tempdir d;
  write_file(d.path + "/co2.molden", co2);
  const std::string fifo = d.path + "/ff";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fifo_reader reader(fifo);
  progrun r = run_quorel({"-o", fifo, d.path + "/co2.molden"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader.finish(), co2_out);
  EXPECT_EQ(kind_of(fifo), static_cast<mode_t>(S_IFIFO));

  // A link to the FIFO: followed, the link stays.
  ASSERT_EQ(symlink("ff", (d.path + "/tofifo").c_str()), 0);
  fifo_reader reader2(fifo);
  r = run_quorel({"-o", d.path + "/tofifo", d.path + "/co2.molden"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader2.finish(), co2_out);
  EXPECT_EQ(kind_of(d.path + "/tofifo"), static_cast<mode_t>(S_IFLNK));

  if (geteuid() == 0) {
    // A device node of its own, the same device as /dev/null.
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    const std::string dev = d.path + "/null";
    ASSERT_EQ(mknod(dev.c_str(), S_IFCHR | 0666, null.st_rdev), 0);
    r = run_quorel({"-o", dev, d.path + "/co2.molden"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(stat(dev.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, null.st_rdev);
  }
  EXPECT_FALSE(has_tmp(d.path));
  std::vector<std::string> want = {"co2.molden", "ff", "tofifo"};
  if (geteuid() == 0)
    want.insert(want.begin() + 2, "null");
  EXPECT_EQ(list_dir(d.path), want);
}

// A stream gets the output only once the conversion has succeeded: a file
// that fails at its last atom sends nothing to standard output or a FIFO.
TEST(Targets, StreamGetsNothingFromAFailedRun) {
  tempdir d;
  std::string bad = generated(100000);
  const std::string last = "C 100000 6 0.5 -1.25 2.0\n";
  bad.replace(bad.find(last), last.size(), "C 100000 6 0.5 -1.25 2.0.5\n");
  write_file(d.path + "/bad.molden", bad);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"-o", "-", "bad.molden"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.size(), 0u);
  EXPECT_NE(r.err.find("bad.molden:100002: reading the z coordinate of atom 100000"),
            std::string::npos)
      << r.err;

  ASSERT_EQ(mkfifo((d.path + "/ff").c_str(), 0644), 0);
  fifo_reader reader(d.path + "/ff");
  r = run_quorel({"-o", "ff", "bad.molden"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(reader.finish().size(), 0u);
  EXPECT_NE(r.err.find("bad.molden:100002: reading the z coordinate of atom 100000"),
            std::string::npos)
      << r.err;
}

// A FIFO that no program reads is reported at once instead of waited on,
// and the files after it in the run are converted.
TEST(Targets, FifoWithoutReaderIsReported) {
  tempdir d;
  write_file(d.path + "/co2.molden", co2);
  write_file(d.path + "/a.molden", co2);
  ASSERT_EQ(mkfifo((d.path + "/ff").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((d.path + "/a_fake.out").c_str(), 0644), 0);
  const struct {
    std::vector<std::string> args;
    std::string report;
  } cases[] = {
      {{"-o", "ff", "co2.molden"}, "cannot write 'ff': no program is reading the FIFO"},
      {{"a.molden", "co2.molden"}, "cannot write 'a_fake.out': no program is reading the FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    childopts o;
    o.cwd = d.path;
    o.logdir = d.path;
    child ch = start_quorel(c.args, o);
    ASSERT_TRUE(wait_for(ch, 10)) << "still waiting for a reader after 10 s";
    std::string err = read_file(d.path + "/stderr");
    EXPECT_EQ(WEXITSTATUS(ch.status), 1) << err;
    EXPECT_NE(err.find(c.report), std::string::npos) << err;
  }
  EXPECT_EQ(read_file(d.path + "/co2_fake.out"), co2_out);
  EXPECT_EQ(kind_of(d.path + "/ff"), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(kind_of(d.path + "/a_fake.out"), static_cast<mode_t>(S_IFIFO));
  EXPECT_FALSE(has_tmp(d.path));
}

// A symbolic link as -o or as the default name is followed to what it
// names, in another folder or not yet there; the link stays a link and
// the temporary file goes to the folder the link leads to.
TEST(Targets, LinksAreFollowed) {
  tempdir d;
  make_dir(d.path + "/in");
  make_dir(d.path + "/res");
  write_file(d.path + "/in/co2.molden", co2);
  write_file(d.path + "/res/old.out", "old");
  const struct {
    std::string link, to, file; // the link, what it holds, the file written
    std::vector<std::string> args;
  } cases[] = {
      {"in/co2_fake.out", "../res/old.out", "res/old.out", {"in/co2.molden"}},
      {"in/l.out", "../res/new.out", "res/new.out", {"in/co2.molden", "-o", "in/l.out"}},
      {"in/l2.out", "l3.out", "res/chain.out", {"in/co2.molden", "-o", "in/l2.out"}},
      {"in/abs.out", d.path + "/res/abs.out", "res/abs.out", {"-o", "in/abs.out", "in/co2.molden"}},
  };
  ASSERT_EQ(symlink((d.path + "/res/chain.out").c_str(), (d.path + "/in/l3.out").c_str()), 0);
  for (const auto& c : cases) {
    ASSERT_EQ(symlink(c.to.c_str(), (d.path + "/" + c.link).c_str()), 0) << c.link;
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel(c.args, o);
    EXPECT_EQ(r.status, 0) << c.link << ": " << r.err;
    EXPECT_EQ(kind_of(d.path + "/" + c.link), static_cast<mode_t>(S_IFLNK)) << c.link;
    EXPECT_EQ(read_file(d.path + "/" + c.file), co2_out) << c.link;
    EXPECT_EQ(kind_of(d.path + "/" + c.file), static_cast<mode_t>(S_IFREG)) << c.link;
    EXPECT_FALSE(has_tmp(d.path + "/in") || has_tmp(d.path + "/res")) << c.link;
  }
}

// What is neither a regular file nor a FIFO nor a character device is not
// written: a folder (through a link too), a socket, a block device.
TEST(Targets, OtherKindsAreRefused) {
  tempdir d;
  write_file(d.path + "/co2.molden", co2);
  make_dir(d.path + "/dir");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  struct sockaddr_un sa = {};
  sa.sun_family = AF_UNIX;
  std::string sock = d.path + "/sock";
  ASSERT_LT(sock.size(), sizeof sa.sun_path);
  std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", sock.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(symlink("dir", (d.path + "/co2_fake.out").c_str()), 0);
  std::vector<std::pair<std::string, std::string>> cases = {
      {"", "cannot create 'co2_fake.out': Is a directory"}, // the default name
      {"sock", "cannot write 'sock': not a regular file, a FIFO or a character device"},
  };
  if (geteuid() == 0) {
    ASSERT_EQ(mknod((d.path + "/blk").c_str(), S_IFBLK | 0600, makedev(7, 200)), 0);
    cases.push_back(
        {"blk", "cannot write 'blk': not a regular file, a FIFO or a character device"});
  }
  for (const auto& [name, report] : cases) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel(name.empty() ? std::vector<std::string>{"co2.molden"}
                                        : std::vector<std::string>{"co2.molden", "-o", name},
                           o);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, report + "\r\n") << name;
    EXPECT_FALSE(has_tmp(d.path)) << name;
  }
  close(s);
  EXPECT_TRUE(list_dir(d.path + "/dir").empty());
}

// Another user of the folder swaps the temporary file for a link to a file
// elsewhere, again and again while runs go on: the file elsewhere never
// changes, and a run that ends with status 0 has its own complete file at
// the output name, never a link. Each run either writes its output or
// reports.
TEST(Targets, SwappedTemporaryFileIsNeverFollowed) {
  tempdir d, away;
  const std::string victim = away.path + "/secret";
  write_file(victim, "not to be touched\n");
  chmod(victim.c_str(), 0600);
  write_file(d.path + "/t.molden", generated(20000));
  make_dir(d.path + "/out");
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread rival([&] {
    while (!stop) {
      for (const std::string& n : list_dir(d.path + "/out")) {
        // Every other one, so that some runs get through untouched.
        if (n.rfind(".quorel-", 0) != 0 || n[n.size() - 5] % 2 == 0)
          continue;
        std::string p = d.path + "/out/" + n;
        if (rename(p.c_str(), (d.path + "/taken").c_str()) == 0 &&
            symlink(victim.c_str(), p.c_str()) == 0)
          ++swaps;
      }
    }
  });
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int runs = 0, written = 0;
  while (runs < 200 && std::chrono::steady_clock::now() < until) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"t.molden", "-o", "out/t.out"}, o);
    ++runs;
    ASSERT_EQ(r.signal, 0);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    // The rival may still win the instant between the last check and the
    // rename: the run then reports it, and the link is cleared for the next
    // run (which would rightly follow it).
    if (kind_of(d.path + "/out/t.out") == S_IFLNK) {
      EXPECT_EQ(r.status, 1) << "run " << runs << ": a link as the output with status 0";
      unlink((d.path + "/out/t.out").c_str());
    }
    if (r.status == 0) {
      ++written;
      EXPECT_TRUE(complete(read_file(d.path + "/out/t.out"))) << "run " << runs;
    } else {
      EXPECT_NE(r.err.find("cannot write 'out/t.out'"), std::string::npos) << r.err;
    }
    struct stat st;
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "run " << runs;
    EXPECT_EQ(read_file(victim), "not to be touched\n") << "run " << runs;
    for (const std::string& n : list_dir(d.path + "/out"))
      if (n.rfind(".quorel-", 0) == 0)
        unlink((d.path + "/out/" + n).c_str()); // the rival's links
  }
  stop = true;
  rival.join();
  EXPECT_GT(swaps, 0) << runs << " runs, the rival never came between";
  std::printf("%d runs, %d written, %d swaps\n", runs, written, swaps.load());
}

// Starts a conversion of dir/big.molden into dir/d/out.out and renames d to
// d2 as soon as its temporary file appears; then, with sig, interrupts it.
child run_and_rename(const std::string& top, const std::string& logs, int sig) {
  childopts o;
  o.cwd = top;
  o.logdir = logs;
  child c = start_quorel({"big.molden", "-o", "d/out.out"}, o);
  bool seen = false;
  for (int i = 0; i < 20000 && !seen; ++i) {
    seen = has_tmp(top + "/d");
    if (!seen)
      usleep(200);
  }
  EXPECT_TRUE(seen) << "no temporary file appeared";
  EXPECT_EQ(rename((top + "/d").c_str(), (top + "/d2").c_str()), 0);
  if (sig)
    kill(c.pid, sig);
  wait_child(c);
  return c;
}

// The folder renamed during the run still gets its output, or, after an
// interrupt, loses its temporary file.
TEST(Targets, FolderRenamedDuringTheRun) {
  tempdir top, logs;
  write_file(top.path + "/big.molden", generated(300000));
  for (int sig : {0, SIGTERM, SIGINT}) {
    make_dir(top.path + "/d");
    child c = run_and_rename(top.path, logs.path, sig);
    std::string what = sig ? strsignal(sig) : "no signal";
    if (!sig) {
      ASSERT_TRUE(WIFEXITED(c.status)) << what;
      EXPECT_EQ(WEXITSTATUS(c.status), 0) << read_file(logs.path + "/stderr");
      EXPECT_TRUE(complete(read_file(top.path + "/d2/out.out"))) << what;
      EXPECT_EQ(list_dir(top.path + "/d2"), std::vector<std::string>{"out.out"});
    } else if (WIFSIGNALED(c.status)) {
      EXPECT_EQ(WTERMSIG(c.status), sig);
      EXPECT_TRUE(list_dir(top.path + "/d2").empty()) << what;
    }
    EXPECT_FALSE(exists(top.path + "/d")) << what;
    remove_tree(top.path + "/d2");
  }
}

// As root, the new output keeps the owner and group of the file it
// replaces, so that its owner can still read it.
TEST(Targets, OwnerKeptWhenRoot) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  tempdir d;
  write_file(d.path + "/co2.molden", co2);
  write_file(d.path + "/co2_fake.out", "old");
  ASSERT_EQ(chown((d.path + "/co2_fake.out").c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod((d.path + "/co2_fake.out").c_str(), 0600), 0);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"co2.molden"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat((d.path + "/co2_fake.out").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(d.path + "/co2_fake.out"), co2_out);
}

// Standard output or error appended to the Molden file itself: the run
// stops before anything is written, the file as it was; the report goes to
// the other stream.
TEST(Targets, ConsoleOntoTheInputIsRefused) {
  for (const char* stream : {"stdout", "stderr"}) {
    tempdir d, logs;
    const std::string molden = logs.path + "/" + stream;
    write_file(molden, co2);
    childopts o;
    o.cwd = d.path;
    o.logdir = logs.path;
    o.append_logs = true;
    child c = start_quorel({molden, "-o", "o.out"}, o);
    wait_child(c);
    ASSERT_TRUE(WIFEXITED(c.status)) << stream;
    EXPECT_EQ(WEXITSTATUS(c.status), 1) << stream;
    EXPECT_EQ(read_file(molden), co2) << stream;
    std::string other = read_file(logs.path + (stream[3] == 'o' ? "/stderr" : "/stdout"));
    std::string name = stream[3] == 'o' ? "standard output" : "standard error";
    EXPECT_EQ(other, "cannot write '" + name + "': it is the Molden file '" +
                         (molden.size() > 60 ? molden.substr(0, 60) + "..." : molden) +
                         "' itself\r\n")
        << stream;
    EXPECT_TRUE(list_dir(d.path).empty()) << stream;
  }
}

// Long numbers in a real file: a frequency far above the range of a double
// is an infinity, one far below it zero (the mode left out), as if they had
// been written short.
TEST(Targets, NumbersOfAnyLengthInAFile) {
  tempdir d;
  const std::string zeros(1000000, '0');
  std::string longer = co2, shorter = co2;
  size_t at = co2.find("655.4321\n655.4321\n");
  ASSERT_NE(at, std::string::npos);
  longer.replace(at, 18, "0." + zeros + "1e10000000\n1" + zeros + "e-10000000\n");
  shorter.replace(at, 18, "inf\n0.0\n");
  write_file(d.path + "/long.molden", longer);
  write_file(d.path + "/short.molden", shorter);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"long.molden", "short.molden"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(r.maxrss_kb, 64 * 1024);
  std::string got = read_file(d.path + "/long_fake.out");
  EXPECT_EQ(got, read_file(d.path + "/short_fake.out"));
  EXPECT_NE(got.find(" Frequencies --    Infinity "), std::string::npos);
}

// Memory running out while the arguments are read: under address-space
// limits from too small to start to enough, every run that starts ends in
// the report "out of memory" and status 1, or does what it would without a
// limit; never an abort.
TEST(Memory, RunningOutWhileTheArgumentsAreRead) {
#if defined(QUOREL_SANITIZED)
  GTEST_SKIP() << "the sanitizer's allocator needs more address space than any such limit";
#else
  tempdir d, logs;
  std::vector<std::string> args;
  for (int i = 0; i < 16; ++i) { // 1.6 MB, within the 2 MB that exec takes
    args.push_back("-o");
    args.push_back(std::string(100000, static_cast<char>('a' + i)));
  }
  args.push_back("--version");
  int oom = 0, done = 0;
  bool started = false; // a limit below this one let the program start
  for (long mb = 1; mb <= 64 && done == 0; ++mb) {
    for (long quarter = 0; quarter < 4; ++quarter) {
      childopts o;
      o.cwd = d.path;
      o.logdir = logs.path;
      o.as_bytes = (mb << 20) + (quarter << 18);
      child c = start_quorel(args, o);
      wait_child(c);
      std::string err = read_file(logs.path + "/stderr");
      std::string what = std::to_string(o.as_bytes) + " bytes";
      // Too small to start: exec fails (127), or the system ends the new
      // process while it sets up its stack.
      bool nostart = WIFEXITED(c.status) ? WEXITSTATUS(c.status) == 127
                                         : WTERMSIG(c.status) == SIGSEGV && err.empty();
      if (nostart && !started)
        continue;
      started = true;
      ASSERT_FALSE(WIFSIGNALED(c.status)) << what << ": signal " << WTERMSIG(c.status);
      int st = WEXITSTATUS(c.status);
      if (st == 1) {
        EXPECT_EQ(err, "out of memory\r\n") << what;
        ++oom;
      } else {
        EXPECT_EQ(st, 0) << what << ": " << err;
        EXPECT_EQ(read_file(logs.path + "/stdout").rfind("quorel ", 0), 0u) << what;
        ++done;
      }
    }
  }
  EXPECT_GT(oom, 0) << "no limit made memory run out";
  EXPECT_GT(done, 0) << "no limit was enough";
#endif
}

} // namespace
