// The words of the system on Windows: UTF-8 to UTF-16 and back (widen,
// narrow), the reason for a system error code in Windows' English words
// (reason), and the report of a device's name.
#include "os/windows/shared.h"

// UTF-8 to UTF-16; false when s holds a NUL byte (a path that would be read
// shorter than it is). Bytes that are not UTF-8 become U+FFFD.
bool widen(std::string_view s, std::wstring& w) {
  w.clear();
  if (s.find('\0') != std::string_view::npos)
    return false;
  if (s.empty())
    return true;
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0)
    return false;
  w.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return true;
}

std::string narrow(const wchar_t* w, size_t len) {
  if (len == 0)
    return std::string();
  int wl = static_cast<int>(len);
  int n = WideCharToMultiByte(CP_UTF8, 0, w, wl, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, w, wl, &s[0], n, nullptr, nullptr);
  return s;
}

// The system's own words for err, without the line end and the full stop
// that end them (as the other reports end); the program's words where the
// system's are unclear. The commonest are given here in Windows' English
// words, which Wine's message table words otherwise ("File not found"), so
// that a report reads the same on every Windows and under Wine.
std::string reason(DWORD err) {
  switch (err) {
  case ERROR_FILE_NOT_FOUND:
    return "The system cannot find the file specified";
  case ERROR_PATH_NOT_FOUND:
    return "The system cannot find the path specified";
  case ERROR_INVALID_DRIVE:
    return "The system cannot find the drive specified";
  case ERROR_BAD_NETPATH:
    return "The network path was not found";
  case ERROR_BAD_NET_NAME:
    return "The network name cannot be found";
  case ERROR_BAD_PATHNAME:
    return "The specified path is invalid";
  case ERROR_DIRECTORY:
    return "The directory name is invalid";
  case ERROR_BROKEN_PIPE:
    return "The pipe has been ended";
  case ERROR_NO_DATA:
    return "The pipe is being closed";
  case ERROR_ACCESS_DENIED:
    return "Access is denied";
  case ERROR_WRITE_PROTECT:
    return "The media is write protected";
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return "There is not enough space on the disk";
  case ERROR_INVALID_NAME:
    return "The filename, directory name, or volume label syntax is incorrect";
  case ERROR_FILENAME_EXCED_RANGE:
    return "The filename or extension is too long";
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_USER_MAPPED_FILE:
    return "the file is open in another program";
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return "out of memory";
  default:
    break;
  }
  // English, as the rest of the report; the system's own language where it
  // has no English messages.
  std::string s;
  for (DWORD lang : {static_cast<DWORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), DWORD(0)}) {
    wchar_t* msg = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, err, lang, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
    if (n > 0 && msg)
      s = narrow(msg, n);
    if (msg)
      LocalFree(msg);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
      s.pop_back();
    if (!s.empty() && s.back() == '.')
      s.pop_back();
    if (!s.empty())
      return s;
  }
  return "system error " + std::to_string(err);
}

std::string device_reason(const std::string& dev) {
  return dev + " is the name of a device on Windows, in every folder and with any extension, "
               "not of a file";
}
