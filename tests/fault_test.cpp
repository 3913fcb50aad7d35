// Bad input and faults, run on the built program. Whatever happens, a run
// either exits 0 with a complete output file, or exits 1 with a report on
// stderr, no output file, no temporary file, and an earlier output file of
// that name byte for byte as it was. It is never ended by a signal it did
// not get from outside.
#include "runprog.h"

#include "driver/outfile.h"
#include "common/fail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string fixtures = QUOREL_FIXTURES;
const std::string earlier = "an earlier output file\r\n";
const std::string trailer = "\r\n Normal termination of Gaussian\r\n";

std::string fixture(const std::string& name) { return read_file(fixtures + "/" + name); }

bool all_crlf(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
      return false;
  return s.empty() || s.back() == '\n';
}

// What a run that succeeded may write on stderr: notes and warnings only, and when
// the output holds a field of asterisks, the warning that names the line of
// the first one. Only such fields hold three asterisks in a row (the
// frequency heading has two: "cm**-1").
void expect_warnings_only(const std::string& err, const std::string& got, const std::string& log,
                          const std::string& what) {
  for (size_t beg = 0; beg < err.size();) {
    size_t end = err.find("\r\n", beg);
    ASSERT_NE(end, std::string::npos) << what << ": " << err;
    EXPECT_TRUE(err.compare(beg, 17, "quorel: warning: ") == 0 ||
                err.compare(beg, 14, "quorel: note: ") == 0)
        << what << ": " << err;
    beg = end + 2;
  }
  size_t star = got.find("***");
  if (star == std::string::npos) {
    EXPECT_EQ(err.find("asterisks"), std::string::npos) << what << ": " << err;
    return;
  }
  size_t line = 1;
  for (size_t i = 0; i < star; ++i)
    line += got[i] == '\n';
  std::string part = "as asterisks in " + log + ", ";
  size_t at = err.find(part);
  ASSERT_NE(at, std::string::npos) << what << ": " << err;
  std::string tail = err.substr(at + part.size());
  EXPECT_TRUE(tail.rfind("on line " + std::to_string(line) + ";", 0) == 0 ||
              tail.rfind("the first on line " + std::to_string(line) + ";", 0) == 0)
      << what << ": first at line " << line << ": " << err;
}

// Checks one run for the clean outcome; old is what the output file held
// before (empty: it did not exist). Gives the exit status.
int expect_clean(const progrun& r, const std::string& dir, const std::string& log,
                 const std::string& old, const std::string& what) {
  EXPECT_EQ(r.signal, 0) << what << ": ended by signal " << r.signal << "\n" << r.err;
  EXPECT_FALSE(has_tmp(dir)) << what << ": a temporary file was left behind";
  if (r.status == 0) {
    std::string got = read_file(dir + "/" + log);
    EXPECT_TRUE(got.size() >= trailer.size() &&
                got.compare(got.size() - trailer.size(), trailer.size(), trailer) == 0)
        << what << ": exit 0 without a complete file";
    EXPECT_TRUE(all_crlf(got)) << what << ": a line of the file does not end in CR LF";
    expect_warnings_only(r.err, got, log, what);
  } else {
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_TRUE(r.err.size() > 2 && all_crlf(r.err)) << what << ": no report: " << r.err;
    if (old.empty())
      EXPECT_FALSE(exists(dir + "/" + log)) << what << ": an output file was left";
    else
      EXPECT_EQ(read_file(dir + "/" + log), old) << what << ": the earlier file changed";
  }
  return r.status;
}

// Runs the program on bytes as dir/t.molden, with an earlier t_fake.out.
int convert_clean(const std::string& dir, const std::string& bytes, const std::string& what,
                  const std::vector<std::string>& opts = {}) {
  write_file(dir + "/t.molden", bytes);
  write_file(dir + "/t_fake.out", earlier);
  std::vector<std::string> args = opts;
  args.push_back("t.molden");
  progopts o;
  o.cwd = dir;
  return expect_clean(run_quorel(args, o), dir, "t_fake.out", earlier, what);
}

// Writes a Molden file of atom_count atom lines and mode_count frequency lines, with
// modes_written modes written out in full except the last, which holds last_values
// values (-1: all of them), and [INT] when withint. It is written in pieces
// so that this process stays small: a child's peak memory as measured
// starts from the size of the process it was forked from.
void write_generated(const std::string& path, long atom_count, long mode_count, long modes_written,
                     long last_values, bool withint) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::string s;
  auto put = [&](const std::string& t) {
    s += t;
    if (s.size() > 65536) {
      std::fwrite(s.data(), 1, s.size(), f);
      s.clear();
    }
  };
  put("[Molden Format]\n[Atoms] AU\n");
  for (long k = 1; k <= atom_count; ++k)
    put("C " + std::to_string(k) + " 6 0.5 -1.25 2.0\n");
  put("[FREQ]\n");
  for (long i = 1; i <= mode_count; ++i)
    put(std::to_string(100 + i % 3000) + ".5\n");
  put("[FR-NORM-COORD]\n");
  for (long i = 1; i <= modes_written; ++i) {
    put("vibration " + std::to_string(i) + "\n");
    long n = i == modes_written && last_values >= 0 ? last_values : 3 * atom_count;
    for (long v = 0; v < n; ++v)
      put(v % 3 == 2 ? "0.25\n" : "-0.125 ");
    if (n % 3 != 0)
      put("\n");
  }
  if (withint) {
    put("[INT]\n");
    for (long i = 1; i <= mode_count; ++i)
      put("0.0" + std::to_string(i % 10) + "\n");
  }
  std::fwrite(s.data(), 1, s.size(), f);
  ASSERT_EQ(std::fclose(f), 0) << path;
}

// ---------------------------------------------------------------------------

// Runs body(i, dir) for i in [0, n) on a few threads, each with a folder
// of its own; the runs are independent child processes.
template <class F> void sweep(size_t n, F body) {
  unsigned nthreads = std::thread::hardware_concurrency();
  nthreads = nthreads < 2 ? 2 : nthreads > 6 ? 6 : nthreads;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < nthreads; ++t)
    pool.emplace_back([=] {
      tempdir d;
      for (size_t i = t; i < n && !::testing::Test::HasFailure(); i += nthreads)
        body(i, d.path);
    });
  for (std::thread& th : pool)
    th.join();
}

// Every prefix of a file with [Cell] and [INT], and of one with CR LF line
// ends and only [FR-COORD]. Each full file converts.
TEST(Truncation, EveryPrefixConvertsOrFailsCleanly) {
  for (const char* name : {"fault/cell_int.molden", "fault/crlf.molden"}) {
    const std::string full = fixture(name);
    ASSERT_GT(full.size(), 500u) << name;
    std::atomic<int> ok{0};
    sweep(full.size() + 1, [&](size_t n, const std::string& dir) {
      std::string what = std::string(name) + " cut after " + std::to_string(n) + " bytes";
      ok += convert_clean(dir, full.substr(0, n), what) == 0;
    });
    EXPECT_GE(ok, 1) << name;
    tempdir d;
    EXPECT_EQ(convert_clean(d.path, full, std::string(name) + " in full"), 0);
  }
}

// A few hundred positions of a fixture, each byte of a small set put there,
// in both layouts.
TEST(Corruption, ReplacedBytesConvertOrFailCleanly) {
  const std::string full = fixture("fault/cell_int.molden");
  const char bytes[] = {'\0', '[', '/', ',', '\'', 'q', '\xff'};
  const size_t nbytes = sizeof bytes;
  const size_t step = full.size() >= 600 ? full.size() / 300 : 1;
  const size_t npos = (full.size() + step - 1) / step;
  std::atomic<int> ok{0}, failed{0};
  sweep(npos * nbytes, [&](size_t i, const std::string& dir) {
    size_t pos = i / nbytes * step;
    char b = bytes[i % nbytes];
    std::string bad = full;
    bad[pos] = b;
    std::string what =
        "byte " + std::to_string(static_cast<unsigned char>(b)) + " at " + std::to_string(pos);
    std::vector<std::string> opts;
    if ((i / nbytes) % 2)
      opts = {"--compat", "--int-unit=km/mol"};
    (convert_clean(dir, bad, what, opts) == 0 ? ok : failed)++;
  });
  EXPECT_GE(npos, 300u);
  // Both outcomes occur: a sweep that only ever fails would hide a reader
  // that refuses everything.
  EXPECT_GT(ok, 0);
  EXPECT_GT(failed, 0);
}

// Every input kept in fixtures/regress once crashed or misbehaved.
TEST(Regression, KeptInputsConvertOrFailCleanly) {
  tempdir d;
  int n = 0;
  for (const std::string& name : list_dir(fixtures + "/regress")) {
    if (name.size() < 7 || name.compare(name.size() - 7, 7, ".molden") != 0)
      continue;
    ++n;
    std::string bytes = fixture("regress/" + name);
    convert_clean(d.path, bytes, name);
    convert_clean(d.path, bytes, name + " --compat", {"--compat"});
  }
  EXPECT_GT(n, 0);
}

// Inputs that cannot be converted, each ending in status 1 with a report
// that says why, and nothing written.
TEST(Inputs, NotConvertibleEndCleanly) {
  struct icase {
    const char* what;
    const char* path;   // the argument
    const char* log;    // the output name it would get
    const char* reason; // in the report
  };
  const icase cases[] = {
      {"a directory", "dir.molden", "dir_fake.out", "Is a directory"},
      {"an empty file", "empty.molden", "empty_fake.out", "the file is empty"},
      {"NUL bytes", "nul.molden", "nul_fake.out", "this is not a Molden file"},
      {"no LF at all", "nolf.molden", "nolf_fake.out", "end-of-file"},
      {"a missing file", "missing.molden", "missing_fake.out", "No such file"},
      {"an endless device", "zero.molden", "zero_fake.out", "not a regular file"},
      {"a pipe nobody writes", "fifo.molden", "fifo_fake.out", "not a regular file"},
  };
  tempdir d;
  ASSERT_EQ(mkdir((d.path + "/dir.molden").c_str(), 0755), 0);
  write_file(d.path + "/empty.molden", "");
  write_file(d.path + "/nul.molden", std::string(65536, '\0'));
  std::string nolf = fixture("fault/cell_int.molden");
  for (char& c : nolf)
    if (c == '\n')
      c = ' ';
  write_file(d.path + "/nolf.molden", nolf);
  ASSERT_EQ(symlink("/dev/zero", (d.path + "/zero.molden").c_str()), 0);
  ASSERT_EQ(mkfifo((d.path + "/fifo.molden").c_str(), 0644), 0);
  for (const icase& c : cases) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({c.path}, o);
    expect_clean(r, d.path, c.log, "", c.what);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
  }
}

// Where the output cannot go: a directory of its name, a name too long for
// the file system (the rename at the end fails), and a folder that does not
// exist (asked for directly, since the output always goes beside the input).
TEST(Outputs, UnwritablePlacesEndCleanly) {
  tempdir d;
  std::string molden = fixture("fault/cell_int.molden");
  write_file(d.path + "/t.molden", molden);
  ASSERT_EQ(mkdir((d.path + "/t_fake.out").c_str(), 0755), 0);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"t.molden"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
  EXPECT_TRUE(list_dir(d.path + "/t_fake.out").empty());
  EXPECT_FALSE(has_tmp(d.path));

  std::string longname(250, 'n'); // + "_fake.out" is over 255 bytes
  write_file(d.path + "/" + longname, molden);
  r = run_quorel({longname}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File name too long"), std::string::npos) << r.err;
  EXPECT_FALSE(has_tmp(d.path));
  EXPECT_EQ(list_dir(d.path).size(), 3u); // t.molden, t_fake.out/, the long input

  sink out;
  std::string msg;
  try {
    create_output(out, d.path + "/missing/t_fake.out");
  } catch (const run_error& e) {
    msg = e.msg;
  }
  EXPECT_NE(msg.find("No such file or directory"), std::string::npos) << msg;
  EXPECT_FALSE(exists(d.path + "/missing"));
  // The signals held back while the temporary file is created are let
  // through again on the way out.
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    EXPECT_FALSE(sigismember(&mask, sig)) << strsignal(sig) << " is still blocked";
}

// What is typed at the prompt: nothing, junk, a directory, then the end of
// input; and a path in quotes that names the file.
TEST(Console, AnyInputEndsCleanly) {
  struct ccase {
    std::string typed;
    int status;
  };
  const ccase cases[] = {
      {"", 1},
      {std::string("\0\0\0\xff", 4), 1},
      {"no such file\r\nnor this\n", 1},
      {"sub\n\n  \n", 1}, // a directory is not taken
      {std::string(100000, 'x'), 1},
      {"\"t.molden\"\r\n", 0},
  };
  tempdir d;
  write_file(d.path + "/t.molden", fixture("fault/crlf.molden"));
  ASSERT_EQ(mkdir((d.path + "/sub").c_str(), 0755), 0);
  for (const ccase& c : cases) {
    unlink((d.path + "/t_fake.out").c_str());
    progopts o;
    o.cwd = d.path;
    o.input = c.typed;
    progrun r = run_quorel({}, o);
    std::string what = "typed " + std::to_string(c.typed.size()) + " bytes";
    EXPECT_EQ(expect_clean(r, d.path, "t_fake.out", "", what), c.status) << what;
  }
}

// Counts taken from line counts can promise far more values than the file
// holds. Each run ends with a report and stays well below 200 MB.
TEST(ClaimedSizes, ReportWithoutTakingMemory) {
  struct scase {
    const char* what;
    long atom_count, mode_count, modes_written, last_values;
  };
  const scase cases[] = {
      {"10^6 atom lines, one short mode", 1000000, 1, 1, 3},
      {"10^6 frequency lines, one mode", 1, 1000000, 1, -1},
      {"10^6 atom and 10^6 frequency lines, one short mode", 1000000, 1000000, 1, 7},
      {"a mode short of one value", 5, 3, 3, 14},
  };
#if defined(QUOREL_SANITIZED)
  // The sanitizer keeps freed memory for a while and maps shadow memory;
  // let it keep none so that the peak reflects the program.
  setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=1", 1);
#endif
  tempdir d;
  for (const scase& c : cases) {
    write_generated(d.path + "/t.molden", c.atom_count, c.mode_count, c.modes_written,
                    c.last_values, false);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"t.molden"}, o);
    expect_clean(r, d.path, "t_fake.out", "", c.what);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("end-of-file"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_LT(r.maxrss_kb, 200 * 1024) << c.what;
  }
#if defined(QUOREL_SANITIZED)
  unsetenv("ASAN_OPTIONS");
#endif
}

// With a file-size limit the writes fail at the point it allows: each run
// ends with status 1, the earlier file unchanged. At the exact size it
// succeeds with the same bytes as without a limit.
TEST(WriteFailures, FileSizeLimitAtSeveralPoints) {
  tempdir d;
  // 40000 atoms: the orientation table and the frequency block each span
  // several flushes of the output buffer.
  write_generated(d.path + "/t.molden", 40000, 3, 3, -1, true);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"t.molden"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string full = read_file(d.path + "/t_fake.out");
  size_t orient = full.find("Standard orientation:");
  size_t freq = full.find(" Harmonic frequencies");
  ASSERT_NE(orient, std::string::npos);
  ASSERT_NE(freq, std::string::npos);
  ASSERT_GT(freq - orient, 2u << 20);
  ASSERT_GT(full.size() - freq, 2u << 20);

  struct lcase {
    const char* what;
    long limit;
  };
  const lcase cases[] = {
      {"nothing may be written", 0},
      {"early", 100},
      {"in the orientation block", static_cast<long>(orient + (freq - orient) / 2)},
      {"in the frequency block", static_cast<long>(freq + (full.size() - freq) / 2)},
      {"one byte short", static_cast<long>(full.size()) - 1},
  };
  for (const lcase& c : cases) {
    write_file(d.path + "/t_fake.out", earlier);
    o.fsize_limit = c.limit;
    r = run_quorel({"t.molden"}, o);
    expect_clean(r, d.path, "t_fake.out", earlier, c.what);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << c.what << ": " << r.err;
  }
  write_file(d.path + "/t_fake.out", earlier);
  o.fsize_limit = static_cast<long>(full.size());
  r = run_quorel({"t.molden"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_file(d.path + "/t_fake.out") == full);
}

// Starts a conversion of dir/t.molden and sends sig delay_ms after its
// temporary file appears (not at all when the run ends first). Gives the
// child, waited for.
child interrupt_run(const std::string& dir, const std::string& logdir, int sig, int delay_ms,
                    const std::vector<int>& ignored = {}) {
  childopts o;
  o.cwd = dir;
  o.logdir = logdir;
  o.ignored = ignored;
  child c = start_quorel({"t.molden"}, o);
  EXPECT_GT(c.pid, 0);
  bool seen = false, ended = false;
  for (int i = 0; i < 20000 && !seen && !ended; ++i) {
    seen = has_tmp(dir);
    if (!seen) {
      ended = waitpid(c.pid, &c.status, WNOHANG) == c.pid;
      usleep(200);
    }
  }
  if (!ended) {
    if (seen) {
      usleep(static_cast<useconds_t>(delay_ms) * 1000);
      kill(c.pid, sig);
    }
    wait_child(c);
  }
  return c;
}

// Every catchable signal whose default action ends the process, sent while
// a large file is converted: the handler removes the temporary file and the
// signal still ends the program. Each is sent at a few moments after the
// temporary file appears.
TEST(Signals, InterruptLeavesNoTemporaryFile) {
  tempdir d, logs;
  write_generated(d.path + "/t.molden", 200000, 6, 6, -1, true);
  const int often[] = {SIGINT, SIGTERM, SIGHUP};
  const int others[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
                        SIGPWR,  SIGTRAP, SIGABRT, SIGBUS,  SIGSYS,  SIGRTMIN,  SIGRTMAX};
  std::vector<std::pair<int, std::vector<int>>> plan;
  for (int sig : often)
    plan.push_back({sig, {0, 5, 30, 80}});
  for (int sig : others)
    plan.push_back({sig, {5, 40}});
  for (const auto& [sig, delays] : plan) {
    int interrupted = 0;
    for (int delay_ms : delays) {
      write_file(d.path + "/t_fake.out", earlier);
      child c = interrupt_run(d.path, logs.path, sig, delay_ms);
      std::string what = std::string(strsignal(sig)) + " after " + std::to_string(delay_ms) + " ms";
      EXPECT_FALSE(has_tmp(d.path)) << what;
      if (WIFSIGNALED(c.status)) {
        EXPECT_EQ(WTERMSIG(c.status), sig) << what;
        EXPECT_EQ(read_file(d.path + "/t_fake.out"), earlier) << what;
        ++interrupted;
      } else {
        // The run was over before the signal came: it must have succeeded.
        EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0)
            << what << ": " << read_file(logs.path + "/stderr");
      }
    }
    EXPECT_GE(interrupted, 1) << strsignal(sig) << " never came during the conversion";
  }
}

// A signal that the program was started with as ignored (nohup, a
// background job) stays ignored: the conversion goes on to its end.
TEST(Signals, InheritedIgnoreStays) {
  tempdir d, logs;
  write_generated(d.path + "/t.molden", 200000, 6, 6, -1, true);
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    write_file(d.path + "/t_fake.out", earlier);
    child c = interrupt_run(d.path, logs.path, sig, 5, {sig});
    EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0)
        << strsignal(sig) << ": " << read_file(logs.path + "/stderr");
    std::string got = read_file(d.path + "/t_fake.out");
    EXPECT_EQ(got.compare(got.size() - trailer.size(), trailer.size(), trailer), 0);
    EXPECT_FALSE(has_tmp(d.path));
  }
}

// When the console can no longer be written after the output is in place
// (the reader of a pipe has gone), the run has still succeeded: status 0,
// the report on stderr, the complete file.
TEST(Console, WriteFailureAfterTheOutputIsInPlace) {
  tempdir d, logs;
  write_generated(d.path + "/t.molden", 200000, 6, 6, -1, true);
  write_file(d.path + "/t_fake.out", earlier);
  childopts o;
  o.cwd = d.path;
  o.logdir = logs.path;
  o.stdout_pipe = true;
  child c = start_quorel({"--int-unit=au", "t.molden"}, o); // no note
  // Read up to the mode count, as grep -m1 would, then go away: the next
  // console line is the completion line.
  std::string got;
  char buf[4096];
  while (got.find("Number of frequencies") == std::string::npos) {
    ssize_t n = read(c.outfd, buf, sizeof buf);
    if (n <= 0)
      break;
    got.append(buf, static_cast<size_t>(n));
  }
  close(c.outfd);
  c.outfd = -1;
  wait_child(c);
  std::string err = read_file(logs.path + "/stderr");
  ASSERT_TRUE(WIFEXITED(c.status)) << "ended by signal " << WTERMSIG(c.status);
  EXPECT_EQ(WEXITSTATUS(c.status), 0) << err;
  // The modes of 200000 atoms are still to be read when the reader goes:
  // the completion line finds the pipe closed.
  EXPECT_EQ(err, "cannot write 'standard output': Broken pipe\r\n");
  std::string out = read_file(d.path + "/t_fake.out");
  EXPECT_EQ(out.compare(out.size() - trailer.size(), trailer.size(), trailer), 0);
  EXPECT_FALSE(has_tmp(d.path));
}

// The usage and the version onto a full device: the report on stderr and
// status 1, not an abort.
TEST(Console, HelpAndVersionOntoAFullDeviceEndInAReport) {
  if (!exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  for (const char* arg : {"--help", "--version"}) {
    tempdir d, logs;
    ASSERT_EQ(symlink("/dev/full", (logs.path + "/stdout").c_str()), 0);
    childopts o;
    o.cwd = d.path;
    o.logdir = logs.path;
    o.append_logs = true;
    child c = start_quorel({arg}, o);
    wait_child(c);
    ASSERT_TRUE(WIFEXITED(c.status)) << arg << " ended by signal " << WTERMSIG(c.status);
    EXPECT_EQ(WEXITSTATUS(c.status), 1) << arg;
    EXPECT_EQ(read_file(logs.path + "/stderr"),
              "cannot write 'standard output': No space left on device\r\n")
        << arg;
  }
}

// Console input that never ends, or a typed line far longer than any path:
// a report and status 1, not memory without bound.
TEST(Console, EndlessInputEndsInAReport) {
  tempdir d, logs;
  childopts o;
  o.cwd = d.path;
  o.logdir = logs.path;
  o.stdin_path = "/dev/zero";
  child c = start_quorel({}, o);
  wait_child(c);
  ASSERT_TRUE(WIFEXITED(c.status)) << "ended by signal " << WTERMSIG(c.status);
  EXPECT_EQ(WEXITSTATUS(c.status), 1);
  EXPECT_EQ(read_file(logs.path + "/stderr"),
            "the typed line is longer than 1048576 bytes: not the path of a file\r\n");
  EXPECT_TRUE(list_dir(d.path).empty());
}

// An output name that is the Molden file itself, through a link or a second
// name: the run stops before anything is written and the file stays.
TEST(Outputs, TheInputItselfIsRefused) {
  tempdir d;
  const std::string molden = fixture("fault/cell_int.molden");
  write_file(d.path + "/w_fake.out", molden);
  ASSERT_EQ(symlink("w_fake.out", (d.path + "/w.molden").c_str()), 0);
  ASSERT_EQ(link((d.path + "/w_fake.out").c_str(), (d.path + "/h.molden").c_str()), 0);
  ASSERT_EQ(link((d.path + "/w_fake.out").c_str(), (d.path + "/h_fake.out").c_str()), 0);
  for (const char* name : {"w.molden", "h.molden"}) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({name}, o);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("it is the Molden file '" + std::string(name) + "' itself"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(d.path + "/w_fake.out"), molden) << name;
    EXPECT_FALSE(has_tmp(d.path));
  }
}

// Memory running out (an address-space limit) is reported like any other
// failure instead of aborting with the temporary file left behind.
TEST(Memory, RunningOutEndsCleanly) {
#if defined(QUOREL_SANITIZED)
  GTEST_SKIP() << "the sanitizer's allocator needs more address space than the limit";
#else
  tempdir d, logs;
  // The compatible layout keeps a copy of every atom row: about 70 MB here.
  write_generated(d.path + "/t.molden", 1000000, 1, 1, -1, false);
  write_file(d.path + "/t_fake.out", earlier);
  childopts o;
  o.cwd = d.path;
  o.logdir = logs.path;
  o.as_bytes = 120L << 20;
  child c = start_quorel({"--compat", "t.molden"}, o);
  wait_child(c);
  std::string err = read_file(logs.path + "/stderr");
  ASSERT_TRUE(WIFEXITED(c.status)) << "ended by signal " << WTERMSIG(c.status) << ": " << err;
  EXPECT_EQ(WEXITSTATUS(c.status), 1);
  EXPECT_EQ(err, "out of memory\r\n");
  EXPECT_FALSE(has_tmp(d.path));
  EXPECT_EQ(read_file(d.path + "/t_fake.out"), earlier);
#endif
}

} // namespace
