// The tests' process runner on Windows: the program started with
// CreateProcessW, its standard input, output and error on pipes, each
// served by a thread of its own so that a large output cannot block it.
// Paths are UTF-8, as in the program.
#include "runprog.h"
#include "runprog_win.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

// Runs the built program as a child with redirected standard handles and gathers its exit code,
// output and peak memory, next to small file helpers for the tests. run_quorel makes three pipes,
// passes the child's ends through start_with_handles, closes its own copies of them, then feeds
// and drains the other ends until the process is gone. Its results are complete only after the
// three threads are joined. Strings stay UTF-8 at the interface and become UTF-16 just before a
// system call. The file helpers report no errors, while make_temp_dir throws.
std::wstring wide(const std::string& s) {
  if (s.empty())
    return std::wstring();
  // The first call only measures. The length is passed explicitly, so n counts no terminator: the
  // two bytes of "é" give n = 1.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string utf8(const std::wstring& w) {
  if (w.empty())
    return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

namespace {

// One argument, quoted when it needs to be: backslashes before a quote
// and at the end are doubled, quotes are escaped.
void append_arg(std::wstring& line, const std::wstring& a) {
  // An empty argument is quoted too; bare, it would vanish from the line and shift those after it.
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) {
    line += a;
    return;
  }
  line += L'"';
  size_t slashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++slashes;
    } else if (c == L'"') {
      line.append(2 * slashes + 1, L'\\');
      slashes = 0;
    } else {
      slashes = 0;
    }
    line += c;
  }
  line.append(slashes, L'\\');
  line += L'"';
}

// The path as the wide functions take it at any length.
std::wstring syspath(const std::string& path) {
  std::wstring w = wide(path);
  // The limit stays below MAX_PATH (260). The prefix switches off path normalization, so slashes
  // are turned round first, and a path this long has to be absolute.
  if (w.size() < 240 || w.compare(0, 4, L"\\\\?\\") == 0)
    return w;
  std::replace(w.begin(), w.end(), L'/', L'\\');
  return L"\\\\?\\" + w;
}

void pipe_pair(HANDLE& child, HANDLE& parent, bool child_reads) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE r, w;
  if (!CreatePipe(&r, &w, &sa, 1 << 16))
    throw std::runtime_error("CreatePipe");
  child = child_reads ? r : w;
  parent = child_reads ? w : r;
  // Both ends are created inheritable. Were the child to inherit the parent's end of its own
  // stdin, it would hold a writer open and never see end of input.
  SetHandleInformation(parent, HANDLE_FLAG_INHERIT, 0);
}

// Returns when the last write end of the pipe is closed, which makes ReadFile fail.
void drain_into(HANDLE h, std::string* out) {
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
    out->append(buf, got);
}

} // namespace

std::wstring command_line(const std::string& bin, const std::vector<std::string>& args) {
  std::wstring line;
  append_arg(line, wide(bin));
  for (const std::string& a : args) {
    line += L' ';
    append_arg(line, wide(a));
  }
  return line;
}

PROCESS_INFORMATION start_with_handles(const std::vector<std::string>& args, const std::string& cwd,
                                       HANDLE in, HANDLE out, HANDLE err, DWORD flags) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  std::wstring line = command_line(QUOREL_BIN, args);
  std::wstring bin = wide(QUOREL_BIN);
  std::wstring wcwd = wide(cwd);
  // CreateProcessW may modify the command line, hence the writable buffer. Handle inheritance must
  // be on for the three standard handles to reach the child. On success the caller closes hProcess
  // and hThread.
  if (!CreateProcessW(bin.c_str(), &line[0], nullptr, nullptr, TRUE, flags, nullptr,
                      cwd.empty() ? nullptr : wcwd.c_str(), &si, &pi))
    pi.hProcess = nullptr;
  return pi;
}

progrun run_quorel(const std::vector<std::string>& args, const progopts& o) {
  if (o.fsize_limit >= 0)
    throw std::runtime_error("no file-size limit on Windows");
  HANDLE cin, pin, cout, pout, cerr, perr;
  pipe_pair(cin, pin, true);
  pipe_pair(cout, pout, false);
  pipe_pair(cerr, perr, false);
  PROCESS_INFORMATION pi = start_with_handles(args, o.cwd, cin, cout, cerr, 0);
  // Read before the CloseHandle calls, which could overwrite the error code.
  DWORD started = pi.hProcess ? 0 : GetLastError();
  // While this process still held the write ends of stdout and stderr, the draining threads would
  // never reach the end.
  CloseHandle(cin);
  CloseHandle(cout);
  CloseHandle(cerr);
  progrun r;
  if (!pi.hProcess) {
    CloseHandle(pin);
    CloseHandle(pout);
    CloseHandle(perr);
    r.status = 127;
    r.err = "CreateProcessW failed: " + std::to_string(started);
    return r;
  }
  // Each thread appends to its own string, and r is not read until the joins, so no lock is
  // needed.
  std::thread tout(drain_into, pout, &r.out);
  std::thread terr(drain_into, perr, &r.err);
  std::thread tin([&] {
    size_t fed = 0;
    while (fed < o.input.size()) {
      DWORD w = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(o.input.size() - fed, 1 << 16));
      // Fails when the child exits or closes stdin without reading everything; the rest of the
      // input is dropped.
      if (!WriteFile(pin, o.input.data() + fed, chunk, &w, nullptr) || w == 0)
        break;
      fed += w;
    }
    // Closing the write end is what gives the child its end of input.
    CloseHandle(pin);
  });
  WaitForSingleObject(pi.hProcess, INFINITE);
  tin.join();
  tout.join();
  terr.join();
  CloseHandle(pout);
  CloseHandle(perr);
  // An access violation, 0xC0000005, goes to signal as a negative int and leaves status at -1; an
  // exit code of 1 goes to status and leaves signal at 0.
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc))
    r.maxrss_kb = static_cast<long>(pmc.PeakWorkingSetSize / 1024);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // An exception code (a crash, Ctrl+C) stands where a signal would.
  if (code >= 0xC0000000u)
    r.signal = static_cast<int>(code);
  else
    r.status = static_cast<int>(code);
  return r;
}

std::string make_temp_dir() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH)
    throw std::runtime_error("GetTempPathW");
  std::wstring b(base, n);
  if (!b.empty() && b.back() == L'\\')
    b.pop_back();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  // The process id keeps test processes started at the same moment on different names.
  unsigned long long seed = static_cast<unsigned long long>(t.QuadPart) ^ GetCurrentProcessId();
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    wchar_t name[40];
    swprintf(name, 40, L"\\quorel-test-%08llx", (seed >> 20) & 0xffffffffULL);
    std::wstring dir = b + name;
    // Creation fails on an existing name, so success means the folder is new and belongs to this
    // caller. Only a name collision is tried again.
    if (CreateDirectoryW(dir.c_str(), nullptr))
      return utf8(dir);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

void remove_tree(const std::string& dir) {
  std::wstring w = syspath(dir);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((w + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..")
        continue;
      std::string p = dir + "\\" + utf8(name);
      // DeleteFileW refuses read-only files, so the attributes are reset first. The folder test
      // below uses those found by the search.
      SetFileAttributesW(syspath(p).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(p);
      else
        DeleteFileW(syspath(p).c_str());
    } while (FindNextFileW(h, &fd));
    // An open search handle would keep the folder in use and make its removal fail.
    FindClose(h);
  }
  RemoveDirectoryW(w.c_str());
}

void make_dir(const std::string& dir) { CreateDirectoryW(syspath(dir).c_str(), nullptr); }

std::string read_file(const std::string& path) {
  std::string s;
  // Full sharing lets a file be read while another process has it open for writing. A missing file
  // reads as empty.
  HANDLE h = CreateFileW(syspath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return s;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
    s.append(buf, got);
  CloseHandle(h);
  return s;
}

void write_file(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(syspath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD w = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(h, bytes.data() + done, chunk, &w, nullptr) || w == 0)
      break;
    done += w;
  }
  CloseHandle(h);
}

bool exists(const std::string& path) {
  return GetFileAttributesW(syspath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((syspath(dir) + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name != L"." && name != L"..")
        names.push_back(utf8(name));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // The search order depends on the file system; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}
