// The reading limit: parses every number token of a file with
// std::from_chars and nothing else.
//   parse_loop FILE
// Tokens are runs of bytes other than blank, tab, CR and LF, read through a
// 1 MiB buffer; a token that is not a number is passed over. Prints the count
// of numbers and their sum (which keeps the work from being optimised away).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
bool sep(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0)
    return 1;
  const size_t chunk = 1 << 20;
  std::vector<char> buf(chunk + 256);
  size_t keep = 0; // an unfinished token carried to the front
  long count = 0;
  double sum = 0;
  for (;;) {
    ssize_t got = read(fd, buf.data() + keep, chunk);
    if (got < 0)
      return 1;
    size_t len = keep + static_cast<size_t>(got);
    bool last = got == 0;
    const char* p = buf.data();
    const char* end = p + len;
    for (;;) {
      while (p < end && sep(*p))
        ++p;
      const char* s = p;
      while (p < end && !sep(*p))
        ++p;
      if (p == end && !last) { // may go on in the next chunk
        keep = static_cast<size_t>(end - s);
        std::memmove(buf.data(), s, keep);
        break;
      }
      if (s == p)
        break;
      double v;
      auto res = std::from_chars(s, p, v);
      if (res.ec == std::errc() && res.ptr == p) {
        ++count;
        sum += v;
      }
    }
    if (last)
      break;
  }
  close(fd);
  std::printf("%ld %.17g\n", count, sum);
  return 0;
}
