// The console on Windows: the standard handles, whether one is a console,
// whether the console window is the program's own (os_own_console),
// typed UTF-16 given as UTF-8 (os_read_console), UTF-8 shown as UTF-16
// (os_write_console), and os_console_is.
#include "os/windows/shared.h"

#include "os/os.h"

#include <cstring>

bool is_console(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

namespace {

HANDLE console_handle(console_stream stream) {
  return GetStdHandle(stream == console_stream::err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

} // namespace

bool os_own_console() {
  // A console opened for this program alone, which it reads and writes:
  // started from Explorer. Under cmd, PowerShell or a script the shell
  // shares the console, so the list holds two processes or more.
  DWORD list[4];
  if (GetConsoleProcessList(list, 4) != 1)
    return false;
  return is_console(GetStdHandle(STD_INPUT_HANDLE)) && is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool os_console_is(console_stream stream, const std::string& path) {
  HANDLE h = console_handle(stream);
  BY_HANDLE_FILE_INFORMATION ic, ip;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(h, &ic) && file_info(path, ip) && same_id(ic, ip);
}

namespace {

// A high surrogate read from the console at the end of one read, kept for
// the next.
wchar_t console_pend = 0;

} // namespace

long os_read_console(char* buf, size_t n, std::string& why) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE)
    return 0;
  if (!is_console(in)) {
    // A file or a pipe: its bytes, taken as UTF-8.
    DWORD k = 0;
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    if (!ReadFile(in, buf, want, &k, nullptr)) {
      DWORD err = GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF)
        return 0;
      why = reason(err);
      return -1;
    }
    return static_cast<long>(k);
  }
  // The console: what is typed, as UTF-16, given as UTF-8. A UTF-16 unit
  // gives at most 3 bytes.
  if (n < 12) {
    why = "buffer too small";
    return -1;
  }
  std::wstring w;
  if (console_pend)
    w += console_pend;
  console_pend = 0;
  size_t room = n / 3 > 4096 ? 4096 : n / 3;
  wchar_t wbuf[4096];
  DWORD k = 0;
  if (!ReadConsoleW(in, wbuf, static_cast<DWORD>(room - w.size()), &k, nullptr)) {
    why = reason(GetLastError());
    return -1;
  }
  if (k == 0 && w.empty())
    return 0;
  w.append(wbuf, k);
  // Ctrl+Z then ENTER at the start of a line: the end of input.
  if (!w.empty() && w[0] == 0x1a)
    return 0;
  if (!w.empty() && w.back() >= 0xd800 && w.back() <= 0xdbff) {
    console_pend = w.back();
    w.pop_back();
  }
  std::string s = narrow(w.data(), w.size());
  std::memcpy(buf, s.data(), s.size());
  return static_cast<long>(s.size());
}

bool os_write_console(console_stream stream, std::string_view text, std::string& why) {
  HANDLE h = console_handle(stream);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    // No console and nothing redirected (a program linked for the
    // console always has one; nothing else to write to).
    return true;
  }
  if (!is_console(h))
    return write_all(h, text.data(), text.size(), why);
  // The console shows every character whatever its code page when given
  // UTF-16.
  std::wstring w;
  std::string nonul(text);
  for (char& c : nonul)
    if (c == '\0')
      c = ' ';
  widen(nonul, w);
  size_t done = 0;
  while (done < w.size()) {
    DWORD chunk = w.size() - done > 8192 ? 8192 : static_cast<DWORD>(w.size() - done);
    DWORD k = 0;
    if (!WriteConsoleW(h, w.data() + done, chunk, &k, nullptr) || k == 0) {
      why = reason(GetLastError());
      return false;
    }
    done += k;
  }
  return true;
}
