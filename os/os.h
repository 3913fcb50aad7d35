// The few services of the operating system that the program uses. One
// implementation file per system (posix.cpp, windows.cpp); nothing else in
// the program reaches the system directly. Paths and console text are UTF-8.
#pragma once

#include "model/infile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Called once, first: a write to a closed pipe or past a file-size limit
// becomes a failed write instead of ending the process; standard output and
// error take bytes as they are (no line-end translation); an interrupt that
// would end the process removes the temporary file first (os_create_temp).
void os_start();

// The command-line arguments after the program's name.
std::vector<std::string> os_args(int argc, char** argv);

// True where "/?" asks for the usage, as it does of every program on
// Windows; elsewhere "/?" is a path like any other.
#ifdef _WIN32
constexpr bool os_slash_help = true;
#else
constexpr bool os_slash_help = false;
#endif

// The path with its file name as the system stores it: on Windows, the dots
// and blanks that end the file name are dropped ("co2.molden. " opens and
// would make co2.molden); elsewhere the path as it is.
std::string os_stored_name(const std::string& path);

// True when path names something that exists and is not a folder / that is
// a folder. A path that holds a NUL byte names nothing, here and in every
// function below.
bool os_is_file(const std::string& path);
bool os_is_dir(const std::string& path);
// True when a and b name the same existing file (through a link, another
// spelling, or the same name).
bool os_same_file(const std::string& a, const std::string& b);

// Opens an existing regular file for reading and gives its size. Gives
// no_file and sets why (the system's reason, or "not a regular file") when
// it cannot. The file is read with os_read and os_seek (model/infile.h)
// and closed with os_close_read.
os_file os_open_read(const std::string& path, uint64_t& size, std::string& why);

// Creates a new file named .quorel-XXXXXXXXXXXX.tmp in the folder of path,
// never an existing one and never through a link. Until os_forget_temp, an
// interrupt removes it before it ends the process.
bool os_create_temp(const std::string& path, std::string& tmp, os_file& h, std::string& why);
bool os_write(os_file h, const char* p, size_t n, std::string& why);
bool os_close(os_file h, std::string& why);
// Puts the file from in the place of to, in one step, replacing what was
// there; from takes the permissions of the file it replaces.
bool os_replace(const std::string& from, const std::string& to, std::string& why);
void os_remove(const std::string& path);
void os_forget_temp();

// Standard input: up to n bytes; 0 at the end of input, -1 on an error.
long os_read_console(char* buf, size_t n, std::string& why);
// Standard output (stream 1) or standard error (stream 2).
bool os_write_console(int stream, std::string_view text, std::string& why);
// True when the program has a console window of its own, opened for it
// alone (started from a file manager), that closes when it ends.
bool os_own_console();
