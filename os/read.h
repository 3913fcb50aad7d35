// A file open for reading, as the readers hold it: the system's handle and
// the calls they make on it. Each system's files in os/ (POSIX, Windows and
// the browser) implement them; this header is the only part of os/ that
// molden/ sees, so that it reads a file without reaching anything else of
// the system. Offsets are 64-bit on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An open file; no_file when none.
using os_file = intptr_t;
constexpr os_file no_file = -1;

// Up to n bytes from where h stands: the count read, 0 at the end of the
// file, -1 on an error (why then says the system's reason).
int64_t os_read(os_file h, char* buf, size_t n, std::string& why);
// Makes the next read begin off bytes into the file.
bool os_seek(os_file h, uint64_t off, std::string& why);
// Closes a file that was only read: nothing is lost, so nothing to report.
void os_close_read(os_file h);
