#include "model/fail.h"

#include "gaussian_log/fields.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool fail_throws = false;

namespace {
// Held as a plain C string so that the signal handler can use it.
char* volatile tmpname = nullptr;
channel* console = nullptr;

void on_signal(int sig) {
  char* p = tmpname;
  if (p)
    unlink(p);
  signal(sig, SIG_DFL);
  raise(sig);
}
} // namespace

void fail_set_tmpfile(const std::string& path) {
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

void fail_set_console(channel* con) { console = con; }

void fail_install_signals() {
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  signal(SIGHUP, on_signal);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

void fail(std::string_view msg) {
  if (char* p = tmpname)
    unlink(p);
  fail_set_tmpfile("");
  if (fail_throws)
    throw run_failure{std::string(msg)};
  if (console) {
    channel* con = console;
    console = nullptr;
    try_flush(*con);
  }
  std::string out;
  for (size_t beg = 0; beg <= msg.size();) {
    size_t end = msg.find('\n', beg);
    if (end == std::string_view::npos)
      end = msg.size();
    out += msg.substr(beg, end - beg);
    out += "\r\n";
    beg = end + 1;
  }
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = write(2, out.data() + done, out.size() - done);
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  std::exit(1);
}

std::string quoted(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string q = "'";
  size_t n = 0;
  for (unsigned char c : text) {
    if (++n > 60) {
      q += "...";
      break;
    }
    if (c >= 32 && c < 127) {
      q += static_cast<char>(c);
    } else {
      q += "\\x";
      q += hex[c >> 4];
      q += hex[c & 15];
    }
  }
  q += "'";
  return q;
}
