// Reading a file on Windows: os_open_read (a regular file only, with the
// reasons for a device, a pipe or a folder),
// os_read, os_seek, os_close_read, os_read_stamp.
#include "os/windows/shared.h"

#include "os/os.h"

os_file os_open_read(const std::string& path, uint64_t& size, std::string& why) {
  std::wstring w;
  if (!sys_path(path, w)) {
    why = reason(ERROR_FILE_NOT_FOUND);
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
