// The output file on POSIX: what an output path names (os_output_kind), a
// new file under a temporary name beside it (os_create_temp) or a FIFO or
// device written in place (os_open_in_place), its writes, and the end:
// renamed onto the final name with the earlier file's permission bits and
// owner (os_commit), or removed (os_discard). os_place_id tells outputs
// apart before a run.
#include "os/posix/shared.h" // first: it sets the size of off_t

#include "os/os.h"
#include "os/shared.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// An output being written: the file, and for a temporary file the folder
// that holds it (open, so that a folder renamed during the run still gets
// the output) and its name there.
struct os_output {
  int fd = -1;
  int dir = -1;      // the folder of tmp and final; -1 when written in place
  std::string tmp;   // the temporary file's name in dir; empty once renamed, or in place
  std::string final; // the path the output has, symbolic links followed
};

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

bool write_all(int fd, const char* p, size_t n, std::string& why) {
  size_t done = 0;
  while (done < n) {
    ssize_t k = write(fd, p + done, n - done);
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

namespace {

mode_t current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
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

os_output* os_create_temp(const std::string& final, std::string& why) {
  if (final.find('\0') != std::string::npos) {
    why = reason(ENOENT);
    return nullptr;
  }
#ifdef O_PATH
  const int dirflags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  const int dirflags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  int dir = open(folder_of(final).c_str(), dirflags);
  if (dir < 0) {
    why = reason(errno);
    return nullptr;
  }
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t seed = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 16);
  // The signals whose handler removes the temporary file wait until the
  // file is both created and known to the handler.
  sigset_t old = hold_signals();
  int fd = -1;
  int err = EEXIST;
  std::string name;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = temp_name(next_temp_number(seed));
    // O_EXCL: never an existing file, never through a link. Readable by
    // the owner alone until it is complete and gets its mode.
    fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      err = errno;
      break;
    }
  }
  if (fd >= 0)
    set_tmp(dir, name);
  release_signals(old);
  if (fd < 0) {
    close(dir);
    why = reason(err);
    return nullptr;
  }
  return new os_output{fd, dir, name, final};
}

os_output* os_open_in_place(const std::string& final, std::string& why) {
  int fd = final.find('\0') != std::string::npos
               ? -1
               : open(final.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = reason(final.find('\0') != std::string::npos ? ENOENT : errno);
    return nullptr;
  }
  // What was a FIFO or a device when it was looked at must still be one:
  // a regular file is never written in place.
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    why = "it changed while it was opened";
    return nullptr;
  }
  return new os_output{fd, -1, std::string(), final};
}

bool os_write(os_output* o, const char* p, size_t n, std::string& why) {
  return write_all(o->fd, p, n, why);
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

// The steps of os_commit for a temporary file; o.tmp is cleared once
// renamed. The caller closes the file and the folder.
bool commit_temp(os_output& o, std::string& why) {
  std::string name = base_of(o.final);
  struct stat mine, old;
  // On the disk before it takes the name: after a power cut the name holds
  // the earlier file or the whole new one, never a short one. A file system
  // that cannot flush (EINVAL) still gets the file.
  if (fstat(o.fd, &mine) != 0 || (fdatasync(o.fd) != 0 && errno != EINVAL)) {
    why = reason(errno);
    return false;
  }
  mode_t mode = 0666 & ~current_umask();
  if (fstatat(o.dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
    if (!(old.st_mode & S_IWUSR)) {
      why = "the file is read-only";
      return false;
    }
    mode = old.st_mode & 0777;
    if (old.st_uid != mine.st_uid || old.st_gid != mine.st_gid)
      keep_owner(o.fd, old);
  }
  if (fchmod(o.fd, mode) != 0) {
    why = reason(errno);
    return false;
  }
  // Another user of the folder may have put something else under the
  // temporary name: only the file written is renamed.
  if (!still_mine(o.dir, o.tmp, mine)) {
    why = "its temporary file was replaced by another program";
    return false;
  }
  sigset_t held = hold_signals();
  bool ok = renameat(o.dir, o.tmp.c_str(), o.dir, name.c_str()) == 0;
  int err = errno;
  if (ok) {
    set_tmp(-1, "");
    o.tmp.clear();
  }
  release_signals(held);
  if (!ok) {
    why = reason(err);
    return false;
  }
  if (!still_mine(o.dir, name, mine)) {
    why = "its temporary file was replaced by another program";
    return false;
  }
  return true;
}

} // namespace

bool os_commit(os_output*& o, std::string& why) {
  bool ok = true;
  if (!o->tmp.empty())
    ok = commit_temp(*o, why);
  int fd = o->fd;
  o->fd = -1;
  if (close(fd) != 0 && ok) {
    why = reason(errno);
    ok = false;
  }
  if (!ok)
    return false; // os_discard removes the temporary file and closes the folder
  if (o->dir >= 0)
    close(o->dir);
  delete o;
  o = nullptr;
  return true;
}

void os_discard(os_output*& o) {
  if (!o)
    return;
  if (o->fd >= 0)
    close(o->fd);
  if (!o->tmp.empty()) {
    unlinkat(o->dir, o->tmp.c_str(), 0);
    set_tmp(-1, "");
  }
  if (o->dir >= 0)
    close(o->dir);
  delete o;
  o = nullptr;
}

std::string os_place_id(const std::string& path) {
  struct stat st;
  if (stat_path(path, st))
    return "f" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (stat_path(folder_of(path), st))
    return "d" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + base_of(path);
  return "p" + path;
}
