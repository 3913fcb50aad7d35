// The output file on POSIX: what an output path names (os_output_kind,
// its links followed in links.cpp), a new file under a temporary name
// beside it (os_create_temp) or a FIFO or device written in place
// (os_open_in_place), its writes, and the end: given the earlier file's
// permissions and attributes (attributes.cpp) and renamed onto the final
// name (os_commit), or removed (os_discard). os_place_id tells outputs
// apart before a run.
#include "os/posix/shared.h" // first: it sets the size of off_t

#include "os/os.h"
#include "os/shared.h"

#include "common/text.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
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

os_kind os_output_kind(const std::string& path, std::string& final) {
  // Every link on the way is checked, whatever it leads to.
  std::string by_hand;
  link_walk walk = follow_links(path, by_hand);
  if (walk != link_walk::done) {
    final = path;
    return walk == link_walk::loop ? os_kind::link_loop : os_kind::foreign_link;
  }
  final = path;
  // What the system's own following of links finds decides the kind;
  // /dev/stdout and the links of /proc lead to a pipe or a terminal that
  // has no name to follow by hand, and are opened by the path given.
  struct stat st;
  bool found = stat_path(path, st);
  if (found && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
    return os_kind::stream;
  if (found && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? os_kind::folder : os_kind::other;
  // A regular file or nothing yet: the name the links lead to, whose folder
  // gets the temporary file.
  final = by_hand;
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

namespace {

// Opens the FIFO or device at path for writing without waiting: a FIFO
// that no program reads would hold the run, and every file after it,
// forever. Once it is open, writes wait for the reader as usual.
int open_stream(const std::string& path, std::string& why) {
  if (path.find('\0') != std::string::npos) {
    why = reason(ENOENT);
    return -1;
  }
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    struct stat st;
    bool fifo = stat_path(path, st) && S_ISFIFO(st.st_mode);
    why = err == ENXIO && fifo ? "no program is reading the FIFO" : reason(err);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    why = reason(errno);
    close(fd);
    return -1;
  }
  return fd;
}

} // namespace

os_output* os_open_in_place(const std::string& final, std::string& why) {
  int fd = open_stream(final, why);
  if (fd < 0)
    return nullptr;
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

// True when name in the folder dir is the file written (mine), not
// something another user of the folder put there.
bool still_mine(int dir, const std::string& name, const struct stat& mine) {
  struct stat now;
  return fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(now, mine);
}

const char* const replaced = "its temporary file was replaced by another program";

// A handle that holds the temporary file (mine) from its close to the end
// of the commit, so that its inode number stays its own: a closed file
// that another user of the folder unlinks could otherwise leave its number
// to a link put in its place, which would then pass for the file written.
// O_PATH: it opens nothing for reading, whatever the file's mode. -1 and
// why when the name no longer holds the file.
int pin_temp(const os_output& o, const struct stat& mine, std::string& why) {
#ifdef O_PATH
  const int flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
#else
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
#endif
  int pin = openat(o.dir, o.tmp.c_str(), flags);
  if (pin < 0) {
    why = errno == ENOENT || errno == ELOOP ? replaced : reason(errno);
    return -1;
  }
  struct stat st;
  if (fstat(pin, &st) != 0 || !same_inode(st, mine)) {
    close(pin);
    why = replaced;
    return -1;
  }
  return pin;
}

// The temporary file closed, then renamed onto name: a file system that
// writes the data back only at the close (network and FUSE ones) reports a
// failure there, while the earlier file is still in place. o.fd is -1 and,
// once renamed, o.tmp empty.
bool close_and_rename(os_output& o, const std::string& name, const struct stat& mine,
                      std::string& why) {
  int fd = o.fd;
  o.fd = -1;
  if (close(fd) != 0) {
    why = reason(errno);
    return false;
  }
  // Another user of the folder may have put something else under the
  // temporary name: only the file written is renamed.
  if (!still_mine(o.dir, o.tmp, mine)) {
    why = replaced;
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
    why = replaced;
    return false;
  }
  return true;
}

// The steps of os_commit for a temporary file: flushed, given its mode,
// closed and renamed. The caller closes the folder.
bool commit_temp(os_output& o, std::string& why) {
  std::string name = base_of(o.final);
  struct stat mine;
  // On the disk before it takes the name: after a power cut the name holds
  // the earlier file or the whole new one, never a short one. A file system
  // that cannot flush (EINVAL) still gets the file.
  if (fstat(o.fd, &mine) != 0 || (fdatasync(o.fd) != 0 && errno != EINVAL)) {
    why = reason(errno);
    return false;
  }
  if (!give_attributes(o.fd, o.dir, name, mine, why))
    return false;
  int pin = pin_temp(o, mine, why);
  if (pin < 0)
    return false;
  bool ok = close_and_rename(o, name, mine, why);
  close(pin);
  return ok;
}

} // namespace

bool os_commit(os_output*& o, std::string& why) {
  bool ok = true;
  if (!o->tmp.empty())
    ok = commit_temp(*o, why);
  int fd = o->fd; // written in place, or left open by a failure
  o->fd = -1;
  if (fd >= 0 && close(fd) != 0 && ok) {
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

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the folder takes names that differ only in the case of their
// letters for one name (NTFS, FAT, and folders marked so on ext4): a name
// in it that holds a letter, looked up with the case of its letters
// swapped, finds the same file. A folder where no name holds a letter has
// no names for an output to differ from in case, and counts as one that
// does not. Asked once a folder (id) in a process.
bool folder_ignores_case(const std::string& folder, const std::string& id) {
  static std::map<std::string, bool> known;
  auto at = known.find(id);
  if (at != known.end())
    return at->second;
  bool ignores = false;
  if (DIR* d = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name, swapped = name;
      for (char& c : swapped)
        c = is_letter(c) ? static_cast<char>(c ^ 0x20) : c;
      if (swapped == name)
        continue; // no letter (".", "..", digits)
      struct stat as, bs;
      ignores = lstat((folder + "/" + name).c_str(), &as) == 0 &&
                lstat((folder + "/" + swapped).c_str(), &bs) == 0 && same_inode(as, bs);
      break;
    }
    closedir(d);
  }
  known.emplace(id, ignores);
  return ignores;
}

} // namespace

std::string os_place_id(const std::string& path) {
  struct stat st;
  if (stat_path(path, st))
    return "f" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  // No file there yet: where the links lead, which may be the name of
  // another output; in a folder that ignores case, W_fake.out and
  // w_fake.out are one file (letters beyond ASCII are compared as they
  // are).
  std::string final;
  follow_links(path, final);
  std::string folder = folder_of(final);
  if (!stat_path(folder, st))
    return "p" + final;
  std::string id = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::string name = base_of(final);
  if (folder_ignores_case(folder, id))
    for (char& c : name)
      c = lower_ascii(c);
  return "d" + id + "/" + name;
}
