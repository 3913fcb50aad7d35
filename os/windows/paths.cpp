// Paths on Windows: the form the wide functions take whatever the length
// (sys_path), the names of devices and wildcards, a file's identity
// (file_info, same_id), and what a path names: os_stored_name, os_is_file,
// os_is_dir, os_same_file, os_place_id.
#include "os/windows/shared.h"

#include "os/os.h"

namespace {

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

} // namespace

bool sys_path(const std::string& path, std::wstring& w) {
  if (!widen(path, w) || w.empty())
    return false;
  w = sys_form(w);
  return true;
}

namespace {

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

} // namespace

// The device that the file name stands for in every folder: CON, PRN, AUX, NUL, COM1 to COM9,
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

// No file name holds the wildcards * or ?: cmd
// passes them to the program as they are, where a Unix shell would have
// put the matching names in their place.
bool has_wildcard(const std::wstring& w) {
  return w.find_first_of(L"*?", verbatim(w) ? 4 : 0) != std::wstring::npos;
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

bool same_id(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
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

namespace {

enum class found { nothing, file, folder };

found what_is(const std::string& path) {
  std::wstring w;
  if (!sys_path(path, w))
    return found::nothing;
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES)
    return found::nothing;
  return a & FILE_ATTRIBUTE_DIRECTORY ? found::folder : found::file;
}

} // namespace

bool os_is_file(const std::string& path) { return what_is(path) == found::file; }

bool os_is_dir(const std::string& path) { return what_is(path) == found::folder; }

bool os_same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return file_info(a, ia) && file_info(b, ib) && same_id(ia, ib);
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
