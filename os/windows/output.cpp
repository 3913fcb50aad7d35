// The output file on Windows: what an output path names (os_output_kind),
// a new file under a temporary name beside it (os_create_temp) or a pipe
// or device written in place (os_open_in_place), its writes, and the end:
// renamed onto the final name through its handle (os_commit), or removed
// (os_discard).
#include "os/windows/shared.h"

#include "os/os.h"
#include "os/shared.h"

#include <cstring>
#include <vector>

// An output being written: its handle, and for a temporary file the path
// of that file (empty once renamed, or in place).
struct os_output {
  HANDLE h = INVALID_HANDLE_VALUE;
  std::string tmp;
  std::string final; // the path the output has, symbolic links followed
};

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

os_output* os_create_temp(const std::string& final, std::string& why) {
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
  uint64_t seed =
      static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 16);
  // The console control handler waits until the file is both created and
  // known to it.
  lock_tmp();
  HANDLE f = INVALID_HANDLE_VALUE;
  DWORD err = ERROR_FILE_EXISTS;
  std::wstring w;
  std::string tmp;
  for (int attempt = 0; attempt < 100 && f == INVALID_HANDLE_VALUE; ++attempt) {
    tmp = dir + temp_name(next_temp_number(seed));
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
  if (f != INVALID_HANDLE_VALUE)
    set_tmp_locked(w);
  unlock_tmp();
  if (f == INVALID_HANDLE_VALUE) {
    why = reason(err);
    // What the user can do about it: a file dropped on the program (a
    // console of its own) is copied elsewhere by the user; at a prompt an
    // option takes the output elsewhere.
    if ((err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT) && os_own_console())
      why = "the folder cannot be written (" + why +
            "): copy the Molden file to a folder you can write, such as Documents, and convert it "
            "there";
    else if (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT)
      why = "the folder cannot be written (" + why +
            "); --output-dir DIR (-d DIR) writes the output to a folder you can write";
    return nullptr;
  }
  return new os_output{f, tmp, final};
}

os_output* os_open_in_place(const std::string& final, std::string& why) {
  std::wstring w;
  if (!sys_path(final, w)) {
    why = reason(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  HANDLE f = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    why = reason(GetLastError());
    return nullptr;
  }
  if (GetFileType(f) == FILE_TYPE_DISK) {
    CloseHandle(f);
    why = "it changed while it was opened";
    return nullptr;
  }
  return new os_output{f, std::string(), final};
}

bool write_all(HANDLE f, const char* p, size_t n, std::string& why) {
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

bool os_write(os_output* o, const char* p, size_t n, std::string& why) {
  return write_all(o->h, p, n, why);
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

bool os_commit(os_output*& o, std::string& why) {
  HANDLE f = o->h;
  if (!o->tmp.empty()) {
    std::wstring wt;
    if (!sys_path(o->final, wt)) {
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
    lock_tmp();
    bool ok = rename_by_handle(f, wt, why);
    if (ok) {
      set_tmp_locked(std::wstring());
      o->tmp.clear();
    }
    unlock_tmp();
    if (!ok)
      return false;
  }
  o->h = INVALID_HANDLE_VALUE;
  if (!CloseHandle(f)) {
    why = reason(GetLastError());
    return false;
  }
  delete o;
  o = nullptr;
  return true;
}

void os_discard(os_output*& o) {
  if (!o)
    return;
  if (o->h != INVALID_HANDLE_VALUE)
    CloseHandle(o->h);
  std::wstring w;
  if (!o->tmp.empty() && sys_path(o->tmp, w))
    DeleteFileW(w.c_str());
  lock_tmp();
  set_tmp_locked(std::wstring());
  unlock_tmp();
  delete o;
  o = nullptr;
}
