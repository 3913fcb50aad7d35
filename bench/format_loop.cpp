// The writing limit: formats N values with std::to_chars and writes them.
//   format_loop N OUT
// Values of 6 decimals below 1 in magnitude with random signs (the kind a
// displacement has) are formatted with 2 decimals, nine to a line with
// blanks between and CR LF at each line end, and written in 1 MiB writes.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  long n = std::atol(argv[1]);
  int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0)
    return 1;
  std::string buf;
  buf.reserve((1 << 20) + 64);
  uint64_t x = 88172645463325252ULL;
  char tmp[64];
  for (long i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17; // xorshift64
    double v = static_cast<double>(x % 1000000) / 1e6;
    if (x >> 63)
      v = -v;
    auto res = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 2);
    buf += ' ';
    buf.append(tmp, static_cast<size_t>(res.ptr - tmp));
    if (i % 9 == 8)
      buf += "\r\n";
    if (buf.size() >= (1u << 20)) {
      if (write(fd, buf.data(), buf.size()) != static_cast<ssize_t>(buf.size()))
        return 1;
      buf.clear();
    }
  }
  buf += "\r\n";
  if (write(fd, buf.data(), buf.size()) != static_cast<ssize_t>(buf.size()))
    return 1;
  return close(fd) == 0 ? 0 : 1;
}
