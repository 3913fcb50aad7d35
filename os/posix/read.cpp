// Names and reading on POSIX: what a path names (os_stored_name,
// os_is_file, os_is_dir, os_same_file) and the input file's calls
// (os_open_read, os_read, os_seek, os_close_read, os_read_stamp).
#include "os/posix/shared.h" // first: it sets the size of off_t

#include "os/os.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum class found { nothing, file, folder };

found what_is(const std::string& path) {
  struct stat st;
  if (!stat_path(path, st))
    return found::nothing;
  return S_ISDIR(st.st_mode) ? found::folder : found::file;
}

} // namespace

std::string os_stored_name(const std::string& path) { return path; }

bool os_is_file(const std::string& path) { return what_is(path) == found::file; }

bool os_is_dir(const std::string& path) { return what_is(path) == found::folder; }

bool os_same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat_path(a, sa) && stat_path(b, sb) && same_inode(sa, sb);
}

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
  if (!stat_path(path, named) || !same_inode(named, st))
    s += " renamed";
  return s;
}
