// What the Windows files of os/ share: messages.cpp (UTF-8 and UTF-16, the
// system's reasons), paths.cpp (the system's form of a path, devices, file
// identity), read.cpp, output.cpp, console.cpp (the standard handles) and
// start.cpp (the console control handler and the temporary file it
// removes). Paths and console text are UTF-8 inside the program and UTF-16
// at the system: every path goes through the wide ("W") functions, and
// absolute paths of 240 characters or more are given the \\?\ prefix, which
// lifts the 260-character limit.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

// messages.cpp
// UTF-8 to UTF-16; false when s holds a NUL byte (a path that would be read
// shorter than it is). Bytes that are not UTF-8 become U+FFFD.
bool widen(std::string_view s, std::wstring& w);
std::string narrow(const wchar_t* w, size_t len);
// The system's own words for err, without the line end and the full stop.
std::string reason(DWORD err);
// The report of a device's name.
std::string device_reason(const std::string& dev);

// paths.cpp
// path as the system takes it; false when it holds a NUL byte.
bool sys_path(const std::string& path, std::wstring& w);
// The device that the file name stands for in every folder, in capitals
// ("AUX" for "aux.molden"), or empty.
std::string device_name(const std::wstring& w);
// A path that holds the wildcards * or ?, which no file name can hold
// (wildcards.cpp expands them).
bool has_wildcard(const std::wstring& w);
// The information of the existing file or folder path.
bool file_info(const std::string& path, BY_HANDLE_FILE_INFORMATION& info);
// True when a and b are one file.
bool same_id(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// output.cpp
// All n bytes to h.
bool write_all(HANDLE h, const char* p, size_t n, std::string& why);

// console.cpp
bool is_console(HANDLE h);

// start.cpp
// The temporary file that the console control handler and os_out_of_memory
// remove. lock_tmp holds the handler back until unlock_tmp; set_tmp_locked,
// called between them, sets its path (an empty one: none).
void lock_tmp();
void unlock_tmp();
void set_tmp_locked(const std::wstring& w);
