// The console on POSIX: standard input read (os_read_console), standard
// output and error written (os_write_console) and compared with a file
// (os_console_is); no console window of the program's own.
#include "os/posix/shared.h" // first: it sets the size of off_t

#include "os/os.h"

#include <cerrno>
#include <unistd.h>

namespace {

int descriptor(console_stream stream) { return stream == console_stream::err ? 2 : 1; }

} // namespace

bool os_own_console() { return false; }

bool os_console_is(console_stream stream, const std::string& path) {
  struct stat sc, sp;
  return fstat(descriptor(stream), &sc) == 0 && S_ISREG(sc.st_mode) && stat_path(path, sp) &&
         same_inode(sc, sp);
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

bool os_write_console(console_stream stream, std::string_view text, std::string& why) {
  return write_all(descriptor(stream), text.data(), text.size(), why);
}
