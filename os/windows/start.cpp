// The process's start and its unplanned ends on Windows: os_start, the
// arguments from the wide command line (os_args), the console control
// handler that removes the temporary file before the process ends, the
// record of that file, and os_out_of_memory.
#include "os/windows/shared.h"

#include "os/os.h"
#include "os/shared.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

namespace {

// The temporary file's path, for the console control handler. The lock
// keeps the handler from removing it while it is created, renamed or
// forgotten; the handler keeps the lock, since the process then ends.
SRWLOCK tmplock = SRWLOCK_INIT;
wchar_t* tmpname = nullptr;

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

} // namespace

void lock_tmp() { AcquireSRWLockExclusive(&tmplock); }

void unlock_tmp() { ReleaseSRWLockExclusive(&tmplock); }

void set_tmp_locked(const std::wstring& w) {
  // A copy of its own, in memory the handler may read at any time.
  std::free(tmpname);
  tmpname = nullptr;
  if (!w.empty()) {
    tmpname = static_cast<wchar_t*>(std::malloc((w.size() + 1) * sizeof(wchar_t)));
    if (tmpname)
      std::memcpy(tmpname, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  }
}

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
  int n = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wargv)
    return args_as_given(argc, argv);
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i)
    args.push_back(narrow(wargv[i], std::wcslen(wargv[i])));
  LocalFree(wargv);
  return args;
}

void os_out_of_memory() {
  // Not waited for: memory may run out while this thread holds the lock.
  if (TryAcquireSRWLockExclusive(&tmplock)) {
    if (tmpname)
      DeleteFileW(tmpname);
    ReleaseSRWLockExclusive(&tmplock);
  }
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD k = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE)
    WriteFile(h, "out of memory\r\n", 15, &k, nullptr);
}
