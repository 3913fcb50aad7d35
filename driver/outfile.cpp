#include "driver/outfile.h"

#include "model/fail.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail_out(const std::string& log_path, const char* what, int err) {
  fail(std::string("cannot ") + what + " " + quoted(log_path) + ": " + std::strerror(err));
}

} // namespace

void create_output(channel& out, const std::string& log_path, std::string& tmp) {
  struct stat st;
  if (stat(log_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    fail_out(log_path, "create", EISDIR);
  size_t sep = log_path.rfind('/');
  std::string dir = sep == std::string::npos ? "" : log_path.substr(0, sep + 1);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  unsigned long seed = static_cast<unsigned long>(ts.tv_nsec) ^
                       (static_cast<unsigned long>(getpid()) << 16);
  // The signals whose handler removes the temporary file wait until the
  // file is both created and known to the handler; the mask is restored
  // before any report (which may throw instead of exiting).
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  sigprocmask(SIG_BLOCK, &block, &old);
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    char name[40];
    std::snprintf(name, sizeof name, ".quorel-%012lx.tmp", (seed >> 16) & 0xffffffffffffUL);
    tmp = dir + name;
    // O_EXCL: never an existing file, never through a link.
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      err = errno;
      break;
    }
  }
  if (fd >= 0)
    fail_set_tmpfile(tmp);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0)
    fail_out(log_path, "create", err);
  out.fd = fd;
  out.name = log_path;
}

void finish_output(channel& out, const std::string& log_path, const std::string& tmp) {
  flush(out);
  int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0)
    fail_out(log_path, "write", errno);
  if (rename(tmp.c_str(), log_path.c_str()) != 0)
    fail_out(log_path, "write", errno);
  fail_set_tmpfile("");
}
