// The wildcards * and ? of file arguments on Windows (os_expand): cmd and
// PowerShell pass them to the program as they are, where a Unix shell puts
// the matching names in their place.
#include "os/windows/shared.h"

#include "os/os.h"

#include <algorithm>

namespace {

// Where the file name begins in a path: after the last separator, or after
// the drive of "C:name".
size_t name_start_utf8(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  if (sep != std::string::npos)
    return sep + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// One character against another, without regard to case, as the file
// system compares names.
bool same_char(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// name against pattern, * any run of characters, ? any one. The system
// matches a pattern against the short 8.3 names too (*.mol finds
// water.molden, whose short name is WATER~1.MOL); only the names that the
// user sees count here.
bool matches(const wchar_t* p, const wchar_t* n) {
  const wchar_t* star = nullptr;
  const wchar_t* after = nullptr;
  while (*n) {
    if (*p == L'*') {
      star = p++;
      after = n;
    } else if (*p == L'?' || (*p && same_char(*p, *n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++after;
    } else {
      return false;
    }
  }
  while (*p == L'*')
    ++p;
  return *p == 0;
}

} // namespace

std::vector<std::string> os_expand(const std::string& arg, std::string& why) {
  std::wstring w;
  if (!sys_path(arg, w) || !has_wildcard(w) || os_is_file(arg) || os_is_dir(arg))
    return {arg};
  size_t start = name_start_utf8(arg);
  std::string folder = arg.substr(0, start);
  if (folder.find_first_of("*?", folder.compare(0, 4, "\\\\?\\") == 0 ? 4 : 0) !=
      std::string::npos) {
    why = "* and ? match in the name of a file only, not in the names of folders";
    return {};
  }
  std::wstring pattern;
  widen(arg.substr(start), pattern);
  std::vector<std::wstring> names;
  bool folders = false;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileExW(w.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
    why = reason(GetLastError()); // a folder that is not there, or cannot be read
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!matches(pattern.c_str(), d.cFileName))
        continue;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        folders = folders || (wcscmp(d.cFileName, L".") != 0 && wcscmp(d.cFileName, L"..") != 0);
      else
        names.push_back(d.cFileName);
    } while (FindNextFileW(h, &d));
    FindClose(h);
  }
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    int c = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                 static_cast<int>(b.size()), TRUE);
    return c == CSTR_LESS_THAN || (c == CSTR_EQUAL && a < b);
  });
  std::vector<std::string> files;
  for (const std::wstring& n : names)
    files.push_back(folder + narrow(n.c_str(), n.size()));
  if (files.empty() && folders)
    why = "only folders match";
  return files;
}
