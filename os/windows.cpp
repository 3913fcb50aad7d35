// The system's services on Windows (the Win32 API). Paths and console text
// are UTF-8 inside the program and UTF-16 at the system: every path goes
// through the wide ("W") functions, and absolute paths of 240 characters
// or more are given the \\?\ prefix, which lifts the 260-character limit.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include "os/os.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// ---------------------------------------------------------------------------
// Text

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

bool is_sep(wchar_t c) { return c == L'\\' || c == L'/'; }

// The form of a path that the wide functions take whatever its length: a
// long path made absolute, with \\?\ (\\?\UNC\ for \\server\share) in
// front. Short paths stay as they are, so that device names such as NUL
// and CON keep their meaning.
std::wstring sys_form(const std::wstring& w) {
  if (w.size() < 240 || w.compare(0, 4, L"\\\\?\\") == 0 || w.compare(0, 4, L"\\\\.\\") == 0)
    return w;
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return w;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size())
    return w;
  full.resize(n);
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
    return full;
  if (full.size() > 2 && is_sep(full[0]) && is_sep(full[1]))
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// path as the system takes it; false when it holds a NUL byte.
bool sys_path(const std::string& path, std::wstring& w) {
  if (!widen(path, w) || w.empty())
    return false;
  w = sys_form(w);
  return true;
}

// Where the file name begins: after the last separator, or after the drive
// of "C:name".
size_t name_start(const std::wstring& w) {
  size_t sep = w.find_last_of(L"\\/");
  if (sep != std::wstring::npos)
    return sep + 1;
  return w.size() >= 2 && w[1] == L':' ? 2 : 0;
}

bool verbatim(const std::wstring& w) {
  return w.compare(0, 4, L"\\\\?\\") == 0 || w.compare(0, 4, L"\\\\.\\") == 0;
}

// The device that the file name stands for in every folder, in capitals
// ("AUX" for "aux.molden"), or empty: CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9 (with 0 and the superscripts too), whatever extension
// follows and with blanks before it; CONIN$ and CONOUT$.
std::string device_name(const std::wstring& w) {
  if (verbatim(w))
    return std::string();
  std::wstring name = w.substr(name_start(w));
  size_t end = name.find_first_of(L".:");
  std::wstring base = name.substr(0, end);
  while (!base.empty() && base.back() == L' ')
    base.pop_back();
  std::string up;
  for (wchar_t c : base) {
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');
    if (c == 0xb9 || c == 0xb2 || c == 0xb3)
      up += c == 0xb9 ? "\xc2\xb9" : c == 0xb2 ? "\xc2\xb2" : "\xc2\xb3";
    else if (c < 128)
      up += static_cast<char>(c);
    else
      return std::string();
  }
  if (up == "CONIN$" || up == "CONOUT$")
    return end == std::wstring::npos ? up : std::string();
  if (up == "CON" || up == "PRN" || up == "AUX" || up == "NUL")
    return up;
  if ((up.compare(0, 3, "COM") == 0 || up.compare(0, 3, "LPT") == 0) &&
      ((up.size() == 4 && up[3] >= '0' && up[3] <= '9') ||
       (up.size() == 5 && up.compare(3, 1, "\xc2") == 0)))
    return up;
  return std::string();
}

// A path that holds the wildcards * or ?, which no file name can hold: cmd
// passes them to the program as they are, where a Unix shell would have
// put the matching names in their place.
bool has_wildcard(const std::wstring& w) {
  return w.find_first_of(L"*?", verbatim(w) ? 4 : 0) != std::wstring::npos;
}

std::string wildcard_reason(const std::string& path) {
  std::string set = path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
  return "no file name holds * or ?, and cmd passes them to the program as they are; to convert "
         "every file that matches, run: for %f in (" +
         set + ") do quorel.exe \"%~f\" (in a batch file: %%f and %%~f)";
}

std::string device_reason(const std::string& dev) {
  return dev + " is the name of a device on Windows, in every folder and with any extension, "
               "not of a file";
}

// ---------------------------------------------------------------------------
// The temporary file and the console's interrupts

// The temporary file's path, for the console control handler. The lock
// keeps the handler from removing it while it is created, renamed or
// forgotten; the handler keeps the lock, since the process then ends.
SRWLOCK tmplock = SRWLOCK_INIT;
wchar_t* tmpname = nullptr;

void set_tmpname(const std::wstring& w) {
  AcquireSRWLockExclusive(&tmplock);
  std::free(tmpname);
  tmpname = nullptr;
  if (!w.empty()) {
    tmpname = static_cast<wchar_t*>(std::malloc((w.size() + 1) * sizeof(wchar_t)));
    if (tmpname)
      std::memcpy(tmpname, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  }
  ReleaseSRWLockExclusive(&tmplock);
}

// Ctrl+C, Ctrl+Break, the console window closed, the user logging off or
// the system shutting down: the temporary file is removed and the process
// ends with the status of a program ended by Ctrl+C (0xC000013A), which no
// caller takes for success. The file is open with FILE_SHARE_DELETE, so it
// can be removed while it is written; its handle closes as the process
// ends. TerminateProcess rather than ExitProcess: the main thread may hold
// the C runtime's locks, which ExitProcess would wait for.
BOOL WINAPI on_ctrl(DWORD) {
  AcquireSRWLockExclusive(&tmplock);
  if (tmpname)
    DeleteFileW(tmpname);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return FALSE;
}

HANDLE std_handle(int stream) {
  return GetStdHandle(stream == 0   ? STD_INPUT_HANDLE
                      : stream == 2 ? STD_ERROR_HANDLE
                                    : STD_OUTPUT_HANDLE);
}

bool is_console(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

bool file_info(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  std::wstring w;
  if (!sys_path(path, w))
    return false;
  // Backup semantics: folders open as well. No access asked: only the
  // file's information is read, even of a file open elsewhere.
  HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

} // namespace

void os_start() {
  // Bytes as they are: the C runtime's text mode would turn every LF of a
  // CR LF into another CR LF.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A drive without a medium is a failed open, not a dialogue box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(on_ctrl, TRUE);
}

std::vector<std::string> os_args(int argc, char** argv) {
  // The C runtime's argv is in the ANSI code page, which cannot hold every
  // name; the wide command line can.
  std::vector<std::string> args;
  int n = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wargv) {
    for (int i = 1; i < argc; ++i)
      args.emplace_back(argv[i]);
    return args;
  }
  for (int i = 1; i < n; ++i)
    args.push_back(narrow(wargv[i], std::wcslen(wargv[i])));
  LocalFree(wargv);
  return args;
}

std::string os_stored_name(const std::string& path) {
  // The same rule as the system's: the last part of the path loses the dots
  // and blanks at its end, unless that leaves nothing ("." and "..") or the
  // path is given verbatim (\\?\\).
  if (path.compare(0, 4, "\\\\?\\") == 0)
    return path;
  size_t start = path.find_last_of("\\/");
  start = start != std::string::npos ? start + 1 : path.size() >= 2 && path[1] == ':' ? 2 : 0;
  size_t end = path.find_last_not_of(". ");
  if (end == std::string::npos || end + 1 <= start)
    return path;
  return path.substr(0, end + 1);
}

bool os_is_file(const std::string& path) {
  std::wstring w;
  if (!sys_path(path, w))
    return false;
  DWORD a = GetFileAttributesW(w.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool os_is_dir(const std::string& path) {
  std::wstring w;
  if (!sys_path(path, w))
    return false;
  DWORD a = GetFileAttributesW(w.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool os_same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return file_info(a, ia) && file_info(b, ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool os_own_console() {
  // A console opened for this program alone, which it reads and writes:
  // started from Explorer. Under cmd, PowerShell or a script the shell
  // shares the console, so the list holds two processes or more.
  DWORD list[4];
  if (GetConsoleProcessList(list, 4) != 1)
    return false;
  return is_console(std_handle(0)) && is_console(std_handle(1));
}

os_file os_open_read(const std::string& path, uint64_t& size, std::string& why) {
  std::wstring w;
  if (!sys_path(path, w)) {
    why = reason(ERROR_FILE_NOT_FOUND);
    return no_file;
  }
  if (has_wildcard(w)) {
    why = wildcard_reason(path);
    return no_file;
  }
  // Others may go on reading, writing or renaming the file meanwhile, as
  // they may on other systems. Backup semantics: a folder opens too, and is
  // refused below with the right reason.
  HANDLE h = CreateFileW(
      w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  std::string dev = device_name(w);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    why = dev.empty() ? reason(err) : device_reason(dev);
    return no_file;
  }
  // A device (NUL, CON, COM1) or a pipe may never end and cannot be read
  // twice, which the section search needs.
  BY_HANDLE_FILE_INFORMATION info;
  DWORD type = GetFileType(h);
  bool disk = type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
  if (!disk || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = disk                     ? "it is a folder, not a file"
          : !dev.empty()           ? device_reason(dev)
          : type == FILE_TYPE_PIPE ? "it is a pipe, not a file"
                                   : "it is a device, not a file";
    CloseHandle(h);
    return no_file;
  }
  size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return reinterpret_cast<os_file>(h);
}

int64_t os_read(os_file h, char* buf, size_t n, std::string& why) {
  DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD k = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(h), buf, chunk, &k, nullptr)) {
    why = reason(GetLastError());
    return -1;
  }
  return static_cast<int64_t>(k);
}

bool os_seek(os_file h, uint64_t off, std::string& why) {
  LARGE_INTEGER to;
  if (off > static_cast<uint64_t>(INT64_MAX)) {
    why = reason(ERROR_NEGATIVE_SEEK);
    return false;
  }
  to.QuadPart = static_cast<LONGLONG>(off);
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(h), to, nullptr, FILE_BEGIN)) {
    why = reason(GetLastError());
    return false;
  }
  return true;
}

void os_close_read(os_file h) { CloseHandle(reinterpret_cast<HANDLE>(h)); }

std::string os_read_stamp(os_file h, const std::string& path) {
  HANDLE f = reinterpret_cast<HANDLE>(h);
  BY_HANDLE_FILE_INFORMATION info, named;
  FILE_BASIC_INFO times;
  if (!GetFileInformationByHandle(f, &info) ||
      !GetFileInformationByHandleEx(f, FileBasicInfo, &times, sizeof times))
    return "unknown " + std::to_string(GetLastError());
  auto id = [](const BY_HANDLE_FILE_INFORMATION& i) {
    return std::to_string(i.dwVolumeSerialNumber) + ":" + std::to_string(i.nFileIndexHigh) + ":" +
           std::to_string(i.nFileIndexLow);
  };
  // The change time too: a copy that keeps the earlier file's time still
  // changes it.
  std::string s = id(info) + " " + std::to_string(info.nFileSizeHigh) + ":" +
                  std::to_string(info.nFileSizeLow) + " " +
                  std::to_string(times.LastWriteTime.QuadPart) + " " +
                  std::to_string(times.ChangeTime.QuadPart);
  if (!file_info(path, named) || id(named) != id(info))
    s += " renamed";
  return s;
}

os_kind os_output_kind(const std::string& path, std::string& final) {
  final = path;
  std::wstring w;
  if (!sys_path(path, w))
    return os_kind::none;
  // Opened for no access: only its kind and attributes are read. A link
  // (a reparse point) is followed to the file it names.
  HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return os_kind::none;
  DWORD type = GetFileType(h);
  BY_HANDLE_FILE_INFORMATION info;
  bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
  DWORD a = known ? GetFileAttributesW(w.c_str()) : 0;
  if (known && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    wchar_t buf[32768];
    DWORD n = GetFinalPathNameByHandleW(h, buf, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n > 0 && n < 32768)
      final = narrow(buf, n);
  }
  CloseHandle(h);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
    return os_kind::stream;
  if (!known)
    return os_kind::other;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return os_kind::folder;
  return info.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? os_kind::read_only : os_kind::file;
}

bool os_create_temp(const std::string& final, os_output& o, std::string& why) {
  // The folder: up to the last \ or /, or the drive of a drive-relative
  // path ("C:water_fake.out": the current folder of drive C:).
  size_t sep = final.find_last_of("\\/");
  std::string dir;
  if (sep != std::string::npos)
    dir = final.substr(0, sep + 1);
  else if (final.size() >= 2 && final[1] == ':')
    dir = final.substr(0, 2);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) ^
                            (static_cast<unsigned long long>(GetCurrentProcessId()) << 16);
  // The console control handler waits until the file is both created and
  // known to it.
  AcquireSRWLockExclusive(&tmplock);
  HANDLE f = INVALID_HANDLE_VALUE;
  DWORD err = ERROR_FILE_EXISTS;
  std::wstring w;
  std::string tmp;
  for (int attempt = 0; attempt < 100 && f == INVALID_HANDLE_VALUE; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    char name[40];
    std::snprintf(name, sizeof name, ".quorel-%012llx.tmp", (seed >> 16) & 0xffffffffffffULL);
    tmp = dir + name;
    if (!sys_path(tmp, w)) {
      err = ERROR_FILE_NOT_FOUND;
      break;
    }
    // CREATE_NEW: never an existing file. DELETE: renamed through this
    // handle at the end. FILE_SHARE_DELETE: the control handler can remove
    // it while it is open.
    f = CreateFileW(w.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
      err = GetLastError();
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
        break;
    }
  }
  if (f != INVALID_HANDLE_VALUE) {
    std::free(tmpname);
    size_t bytes = (w.size() + 1) * sizeof(wchar_t);
    tmpname = static_cast<wchar_t*>(std::malloc(bytes));
    if (tmpname)
      std::memcpy(tmpname, w.c_str(), bytes);
  }
  ReleaseSRWLockExclusive(&tmplock);
  if (f == INVALID_HANDLE_VALUE) {
    why = reason(err);
    if (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT)
      why = "the folder cannot be written (" + why + "); -o PATH writes the output elsewhere";
    return false;
  }
  o.h = reinterpret_cast<os_file>(f);
  o.tmp = tmp;
  o.final = final;
  return true;
}

bool os_open_in_place(const std::string& final, os_output& o, std::string& why) {
  std::wstring w;
  if (!sys_path(final, w)) {
    why = reason(ERROR_FILE_NOT_FOUND);
    return false;
  }
  HANDLE f = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    why = reason(GetLastError());
    return false;
  }
  if (GetFileType(f) == FILE_TYPE_DISK) {
    CloseHandle(f);
    why = "it changed while it was opened";
    return false;
  }
  o.h = reinterpret_cast<os_file>(f);
  o.final = final;
  return true;
}

bool os_write(os_file h, const char* p, size_t n, std::string& why) {
  HANDLE f = reinterpret_cast<HANDLE>(h);
  size_t done = 0;
  while (done < n) {
    DWORD chunk = n - done > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n - done);
    DWORD k = 0;
    if (!WriteFile(f, p + done, chunk, &k, nullptr)) {
      why = reason(GetLastError());
      return false;
    }
    if (k == 0) {
      why = "Input/output error";
      return false;
    }
    done += k;
  }
  return true;
}

bool os_close(os_file h, std::string& why) {
  if (!CloseHandle(reinterpret_cast<HANDLE>(h))) {
    why = reason(GetLastError());
    return false;
  }
  return true;
}

namespace {

// True when another program holds the file open, whatever it lets others
// do with it: a viewer that lets others delete it makes a rename onto it
// fail with "access denied" all the same. An open that shares nothing
// fails while anyone else has it open.
bool held_open(const std::wstring& w) {
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// The reason a rename onto to failed with err: a file held open by another
// program, or the system's.
std::string rename_reason(const std::wstring& to, DWORD err) {
  if (err == ERROR_ACCESS_DENIED && held_open(to))
    err = ERROR_SHARING_VIOLATION;
  return reason(err);
}

// The temporary file, open as f, renamed onto to through its handle in one
// step, replacing what was there.
bool rename_by_handle(HANDLE f, const std::wstring& to, std::string& why) {
  std::vector<char> buf(sizeof(FILE_RENAME_INFO) + (to.size() + 1) * sizeof(wchar_t));
  FILE_RENAME_INFO* ri = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  ri->ReplaceIfExists = TRUE;
  ri->RootDirectory = nullptr;
  ri->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(ri->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
  if (SetFileInformationByHandle(f, FileRenameInfo, ri, static_cast<DWORD>(buf.size())))
    return true;
  why = rename_reason(to, GetLastError());
  return false;
}

} // namespace

bool os_commit(os_output& o, std::string& why) {
  HANDLE f = reinterpret_cast<HANDLE>(o.h);
  bool ok = true;
  if (!o.tmp.empty()) {
    std::wstring wt;
    if (!sys_path(o.final, wt)) {
      why = reason(ERROR_FILE_NOT_FOUND);
      return false;
    }
    // On the disk before it takes the name: after a power cut the name
    // holds the earlier file or the whole new one, never a short one.
    if (!FlushFileBuffers(f)) {
      why = reason(GetLastError());
      return false;
    }
    // A read-only earlier file is refused, not replaced (marked so since
    // the run began; Windows refuses the rename, Wine would go ahead).
    DWORD a = GetFileAttributesW(wt.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) &&
        !(a & FILE_ATTRIBUTE_DIRECTORY)) {
      why = "the file is read-only";
      return false;
    }
    // The new file has the permissions that the folder gives new files.
    AcquireSRWLockExclusive(&tmplock);
    ok = rename_by_handle(f, wt, why);
    if (ok) {
      std::free(tmpname);
      tmpname = nullptr;
      o.tmp.clear();
    }
    ReleaseSRWLockExclusive(&tmplock);
    if (!ok)
      return false;
  }
  o.h = no_file;
  if (!CloseHandle(f)) {
    why = reason(GetLastError());
    return false;
  }
  o.final.clear();
  return true;
}

void os_discard(os_output& o) {
  if (o.h != no_file)
    CloseHandle(reinterpret_cast<HANDLE>(o.h));
  std::wstring w;
  if (!o.tmp.empty() && sys_path(o.tmp, w))
    DeleteFileW(w.c_str());
  set_tmpname(std::wstring());
  o = os_output();
}

std::string os_place_id(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  auto id = [](const BY_HANDLE_FILE_INFORMATION& i) {
    return std::to_string(i.dwVolumeSerialNumber) + ":" + std::to_string(i.nFileIndexHigh) + ":" +
           std::to_string(i.nFileIndexLow);
  };
  if (file_info(path, info))
    return "f" + id(info);
  // Names are the same in any case: compared in capitals.
  size_t sep = path.find_last_of("\\/");
  std::string dir = sep == std::string::npos ? "." : path.substr(0, sep + 1);
  std::wstring name;
  widen(sep == std::string::npos ? path : path.substr(sep + 1), name);
  if (!name.empty())
    CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
  std::string upper = narrow(name.data(), name.size());
  if (file_info(dir, info))
    return "d" + id(info) + "\\" + upper;
  return "p" + dir + upper;
}

bool os_console_is(int stream, const std::string& path) {
  HANDLE h = std_handle(stream == 2 ? 2 : 1);
  BY_HANDLE_FILE_INFORMATION ic, ip;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(h, &ic) && file_info(path, ip) &&
         ic.dwVolumeSerialNumber == ip.dwVolumeSerialNumber &&
         ic.nFileIndexHigh == ip.nFileIndexHigh && ic.nFileIndexLow == ip.nFileIndexLow;
}

void os_out_of_memory() {
  // Not waited for: memory may run out while this thread holds the lock.
  if (TryAcquireSRWLockExclusive(&tmplock)) {
    if (tmpname)
      DeleteFileW(tmpname);
    ReleaseSRWLockExclusive(&tmplock);
  }
  HANDLE h = std_handle(2);
  DWORD k = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE)
    WriteFile(h, "out of memory\r\n", 15, &k, nullptr);
}

namespace {

// A high surrogate read from the console at the end of one read, kept for
// the next.
wchar_t console_pend = 0;

} // namespace

long os_read_console(char* buf, size_t n, std::string& why) {
  HANDLE in = std_handle(0);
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

bool os_write_console(int stream, std::string_view text, std::string& why) {
  HANDLE h = std_handle(stream == 2 ? 2 : 1);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    // No console and nothing redirected (a program linked for the
    // console always has one; nothing else to write to).
    return true;
  }
  if (!is_console(h))
    return os_write(reinterpret_cast<os_file>(h), text.data(), text.size(), why);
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
