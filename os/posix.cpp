// Offsets of 64 bits (off_t) on 32-bit systems too.
#define _FILE_OFFSET_BITS 64

#include "os/os.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file, as a plain C string that the signal handler can use.
char* volatile tmpname = nullptr;

void on_signal(int sig) {
  char* p = tmpname;
  if (p)
    unlink(p);
  // The handler was reset to the default on entry and the signal is not
  // held back: raising it again ends the process as it would have.
  raise(sig);
}

void set_tmpname(const std::string& path) {
  char* old = tmpname;
  char* p = nullptr;
  if (!path.empty()) {
    p = static_cast<char*>(std::malloc(path.size() + 1));
    if (p)
      std::memcpy(p, path.c_str(), path.size() + 1);
  }
  tmpname = p;
  std::free(old);
}

std::string reason(int err) { return std::strerror(err); }

// The signals whose default action ends the process and that can be
// caught, less SIGPIPE and SIGXFSZ (a failed write instead); the real-time
// signals are added in os_start.
const int fatal_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
};

// The signals given the handler: held back while the temporary file is
// created, so that the handler always knows it.
sigset_t handled;

void catch_signal(int sig) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
    return; // an inherited "ignore" stays, as under nohup
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  if (sigaction(sig, &sa, nullptr) == 0)
    sigaddset(&handled, sig);
}

} // namespace

void os_start() {
  sigemptyset(&handled);
  for (int sig : fatal_signals)
    catch_signal(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    catch_signal(sig);
#endif
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> os_args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return args;
}

namespace {

// stat of path; false for a path the system would read shorter than it is.
bool stat_path(const std::string& path, struct stat& st) {
  return path.find('\0') == std::string::npos && stat(path.c_str(), &st) == 0;
}

} // namespace

std::string os_stored_name(const std::string& path) { return path; }

bool os_is_file(const std::string& path) {
  struct stat st;
  return stat_path(path, st) && !S_ISDIR(st.st_mode);
}

bool os_is_dir(const std::string& path) {
  struct stat st;
  return stat_path(path, st) && S_ISDIR(st.st_mode);
}

bool os_same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat_path(a, sa) && stat_path(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool os_own_console() { return false; }

static_assert(sizeof(off_t) == 8, "64-bit file offsets");

os_file os_open_read(const std::string& path, uint64_t& size, std::string& why) {
  // O_NONBLOCK: opening a pipe that no one writes to returns at once (and
  // is refused below); on a regular file it changes nothing.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = reason(errno);
    return no_file;
  }
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // A device or a pipe may never end (/dev/zero) and cannot be read
    // twice, which the section search needs.
    why = known && S_ISDIR(st.st_mode) ? reason(EISDIR) : "not a regular file";
    close(fd);
    return no_file;
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

int64_t os_read(os_file h, char* buf, size_t n, std::string& why) {
  // One read of at most 1 GiB: a count that ssize_t holds on every system.
  size_t chunk = n < (size_t{1} << 30) ? n : size_t{1} << 30;
  for (;;) {
    ssize_t k = read(static_cast<int>(h), buf, chunk);
    if (k >= 0)
      return static_cast<int64_t>(k);
    if (errno != EINTR) {
      why = reason(errno);
      return -1;
    }
  }
}

bool os_seek(os_file h, uint64_t off, std::string& why) {
  if (off > static_cast<uint64_t>(INT64_MAX)) {
    why = reason(EINVAL);
    return false;
  }
  if (lseek(static_cast<int>(h), static_cast<off_t>(off), SEEK_SET) < 0) {
    why = reason(errno);
    return false;
  }
  return true;
}

void os_close_read(os_file h) { close(static_cast<int>(h)); }

bool os_create_temp(const std::string& path, std::string& tmp, os_file& h, std::string& why) {
  size_t sep = path.rfind('/');
  std::string dir = sep == std::string::npos ? "" : path.substr(0, sep + 1);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  unsigned long seed =
      static_cast<unsigned long>(ts.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 16);
  // The signals whose handler removes the temporary file wait until the
  // file is both created and known to the handler.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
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
    set_tmpname(tmp);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    why = reason(err);
    return false;
  }
  h = fd;
  return true;
}

bool os_write(os_file h, const char* p, size_t n, std::string& why) {
  size_t done = 0;
  while (done < n) {
    ssize_t k = write(static_cast<int>(h), p + done, n - done);
    if (k < 0 && errno == EINTR)
      continue;
    if (k <= 0) {
      why = reason(k == 0 ? EIO : errno);
      return false;
    }
    done += static_cast<size_t>(k);
  }
  return true;
}

bool os_close(os_file h, std::string& why) {
  if (close(static_cast<int>(h)) != 0) {
    why = reason(errno);
    return false;
  }
  return true;
}

bool os_replace(const std::string& from, const std::string& to, std::string& why) {
  // The earlier file's permission bits go to the new one; a new output
  // keeps the mode it was created with (0666 less the umask).
  struct stat st;
  if (stat_path(to, st) && S_ISREG(st.st_mode) && chmod(from.c_str(), st.st_mode & 07777) != 0) {
    why = reason(errno);
    return false;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    why = reason(errno);
    return false;
  }
  return true;
}

void os_remove(const std::string& path) { unlink(path.c_str()); }

void os_forget_temp() { set_tmpname(""); }

long os_read_console(char* buf, size_t n, std::string& why) {
  for (;;) {
    ssize_t k = read(0, buf, n);
    if (k < 0 && errno == EINTR)
      continue;
    if (k < 0)
      why = reason(errno);
    return static_cast<long>(k);
  }
}

bool os_write_console(int stream, std::string_view text, std::string& why) {
  return os_write(stream == 2 ? 2 : 1, text.data(), text.size(), why);
}
