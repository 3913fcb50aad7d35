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

// The temporary file, for the signal handler: its folder's handle and its
// name there, which the handler removes with unlinkat (safe in a signal
// handler, and right even when the folder has been renamed). Set and
// cleared with the handled signals held back.
volatile sig_atomic_t tmpdir = -1;
char tmpname[40];

void on_signal(int sig) {
  int d = tmpdir;
  if (d >= 0)
    unlinkat(d, tmpname, 0);
  // The handler was reset to the default on entry and the signal is not
  // held back: raising it again ends the process as it would have.
  raise(sig);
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

std::string os_read_stamp(os_file h, const std::string& path) {
  struct stat st, named;
  if (fstat(static_cast<int>(h), &st) != 0)
    return "unknown " + std::to_string(errno);
  // The change time too: a copy that keeps the earlier file's time (cp -p)
  // still changes it.
  std::string s = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " +
                  std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                  std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) +
                  "." + std::to_string(st.st_ctim.tv_nsec);
  if (!stat_path(path, named) || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
    s += " renamed";
  return s;
}

namespace {

// The folder of path, up to its last "/" ("." when it has none).
std::string folder_of(const std::string& path) {
  size_t sep = path.rfind('/');
  if (sep == std::string::npos)
    return ".";
  return sep == 0 ? "/" : path.substr(0, sep);
}

std::string base_of(const std::string& path) {
  size_t sep = path.rfind('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Sets or clears (dir -1) the temporary file that the signal handler
// removes, with the handled signals held back.
void set_tmp(int dir, const std::string& name) {
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  tmpdir = -1;
  std::snprintf(tmpname, sizeof tmpname, "%s", name.c_str());
  tmpdir = dir;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

mode_t current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

os_kind os_output_kind(const std::string& path, std::string& final) {
  final = path;
  // What the system's own following of links finds decides; /dev/stdout
  // and the links of /proc lead to a pipe or a terminal that has no name to
  // follow by hand.
  struct stat st;
  bool found = stat_path(path, st);
  if (found && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
    return os_kind::stream;
  if (found && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? os_kind::folder : os_kind::other;
  // A regular file or nothing yet: the name the links lead to, whose folder
  // gets the temporary file. A link leads to a name, which may be a link
  // again; after 40 the creation gives "Too many levels of symbolic links".
  for (int hop = 0; hop < 40 && final.find('\0') == std::string::npos; ++hop) {
    struct stat ls;
    if (lstat(final.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode))
      break;
    std::string to(static_cast<size_t>(ls.st_size) + 256, '\0');
    ssize_t n = readlink(final.c_str(), &to[0], to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size())
      break;
    to.resize(static_cast<size_t>(n));
    final = to[0] == '/' ? to : folder_of(final) + "/" + to;
  }
  if (!found)
    return os_kind::none;
  return st.st_mode & S_IWUSR ? os_kind::file : os_kind::read_only;
}

bool os_create_temp(const std::string& final, os_output& o, std::string& why) {
  if (final.find('\0') != std::string::npos) {
    why = reason(ENOENT);
    return false;
  }
#ifdef O_PATH
  const int dirflags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  const int dirflags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  int dir = open(folder_of(final).c_str(), dirflags);
  if (dir < 0) {
    why = reason(errno);
    return false;
  }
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
  char name[40];
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    std::snprintf(name, sizeof name, ".quorel-%012lx.tmp", (seed >> 16) & 0xffffffffffffUL);
    // O_EXCL: never an existing file, never through a link. Readable by
    // the owner alone until it is complete and gets its mode.
    fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      err = errno;
      break;
    }
  }
  if (fd >= 0)
    set_tmp(dir, name);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    close(dir);
    why = reason(err);
    return false;
  }
  o.h = fd;
  o.dir = dir;
  o.tmp = name;
  o.final = final;
  return true;
}

bool os_open_in_place(const std::string& final, os_output& o, std::string& why) {
  int fd = final.find('\0') != std::string::npos
               ? -1
               : open(final.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = reason(final.find('\0') != std::string::npos ? ENOENT : errno);
    return false;
  }
  // What was a FIFO or a device when it was looked at must still be one:
  // a regular file is never written in place.
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    why = "it changed while it was opened";
    return false;
  }
  o.h = fd;
  o.final = final;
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

namespace {

// The owner and group of the earlier file, where the program may (as
// root); else its group, where the user belongs to it; else the file stays
// the user's.
void keep_owner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0)
    return;
  int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)ignored;
}

// True when name in the folder dir is the file written (mine), not
// something another user of the folder put there.
bool still_mine(int dir, const std::string& name, const struct stat& mine) {
  struct stat now;
  return fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(now, mine);
}

// The steps of os_commit for a temporary file, on its handle and its
// folder's; tmp is cleared once renamed. The caller closes both.
bool commit_temp(int fd, int dir, std::string& tmp, const std::string& name, std::string& why) {
  struct stat mine, old;
  // On the disk before it takes the name: after a power cut the name holds
  // the earlier file or the whole new one, never a short one. A file system
  // that cannot flush (EINVAL) still gets the file.
  if (fstat(fd, &mine) != 0 || (fdatasync(fd) != 0 && errno != EINVAL)) {
    why = reason(errno);
    return false;
  }
  mode_t mode = 0666 & ~current_umask();
  if (fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
    if (!(old.st_mode & S_IWUSR)) {
      why = "the file is read-only";
      return false;
    }
    mode = old.st_mode & 0777;
    if (old.st_uid != mine.st_uid || old.st_gid != mine.st_gid)
      keep_owner(fd, old);
  }
  if (fchmod(fd, mode) != 0) {
    why = reason(errno);
    return false;
  }
  // Another user of the folder may have put something else under the
  // temporary name: only the file written is renamed.
  if (!still_mine(dir, tmp, mine)) {
    why = "its temporary file was replaced by another program";
    return false;
  }
  sigset_t held;
  sigprocmask(SIG_BLOCK, &handled, &held);
  bool ok = renameat(dir, tmp.c_str(), dir, name.c_str()) == 0;
  int err = errno;
  if (ok) {
    set_tmp(-1, "");
    tmp.clear();
  }
  sigprocmask(SIG_SETMASK, &held, nullptr);
  if (!ok) {
    why = reason(err);
    return false;
  }
  if (!still_mine(dir, name, mine)) {
    why = "its temporary file was replaced by another program";
    return false;
  }
  return true;
}

} // namespace

bool os_commit(os_output& o, std::string& why) {
  int fd = static_cast<int>(o.h);
  int dir = static_cast<int>(o.dir);
  bool ok = true;
  if (!o.tmp.empty())
    ok = commit_temp(fd, dir, o.tmp, base_of(o.final), why);
  o.h = no_file;
  if (close(fd) != 0 && ok) {
    why = reason(errno);
    ok = false;
  }
  if (!ok)
    return false; // os_discard removes the temporary file and closes the folder
  if (dir >= 0)
    close(dir);
  o.dir = no_file;
  o.final.clear();
  return true;
}

void os_discard(os_output& o) {
  if (o.h != no_file)
    close(static_cast<int>(o.h));
  if (!o.tmp.empty()) {
    unlinkat(static_cast<int>(o.dir), o.tmp.c_str(), 0);
    set_tmp(-1, "");
  }
  if (o.dir != no_file)
    close(static_cast<int>(o.dir));
  o = os_output();
}

std::string os_place_id(const std::string& path) {
  struct stat st;
  if (stat_path(path, st))
    return "f" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (stat_path(folder_of(path), st))
    return "d" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + base_of(path);
  return "p" + path;
}

bool os_console_is(int stream, const std::string& path) {
  struct stat sc, sp;
  return fstat(stream == 2 ? 2 : 1, &sc) == 0 && S_ISREG(sc.st_mode) && stat_path(path, sp) &&
         same_inode(sc, sp);
}

void os_out_of_memory() {
  int d = tmpdir;
  if (d >= 0)
    unlinkat(d, tmpname, 0);
  const char msg[] = "out of memory\r\n";
  ssize_t n = write(2, msg, sizeof msg - 1);
  (void)n;
}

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
