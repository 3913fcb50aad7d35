// The few services of the operating system that the program uses, for the
// three systems it runs on: POSIX (os/posix/), Windows (os/windows/) and the
// web page's files in memory (os/browser.cpp). Nothing else in the program
// reaches the system. Paths and console text are UTF-8.
#pragma once

#include "common/stream.h"
#include "os/read.h"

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

// How a folder and a name in it are joined: "\" on Windows (where a path
// may also begin with a drive, "C:"), "/" elsewhere.
#ifdef _WIN32
constexpr char os_folder_separator = '\\';
constexpr bool os_drive_letters = true;
#else
constexpr char os_folder_separator = '/';
constexpr bool os_drive_letters = false;
#endif

// The Molden files that a file argument names. On Windows, where cmd and
// PowerShell pass * and ? to the program as they are, an argument holding
// them that names nothing as typed is a pattern for the names of the files
// in its folder (* and ? in the last part only): the files that match, with
// the argument's folder part in front, sorted without regard to case;
// folders are left out. None: an empty list, and why says more when
// folders alone matched ("only folders match") or the pattern is in a
// folder's name. Elsewhere the shell has expanded them already: the
// argument itself.
std::vector<std::string> os_expand(const std::string& arg, std::string& why);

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
// it cannot. The file is read with os_read and os_seek (os/read.h)
// and closed with os_close_read.
os_file os_open_read(const std::string& path, uint64_t& size, std::string& why);
// What the file open for reading as h is: the file itself, its size and
// the times of its last change, and whether path still names it. The same
// before and after the reading when nothing changed the file meanwhile.
std::string os_read_stamp(os_file h, const std::string& path);

// An output being written: a new file under a temporary name in the folder
// of the file it becomes, or a FIFO or device written in place. What it
// holds is each system's own (its handles, the temporary file's name, the
// path it becomes); the rest of the program holds it by pointer only, from
// os_create_temp or os_open_in_place to os_commit or os_discard.
struct os_output;

// What an output path names, its symbolic links followed.
enum class os_kind {
  none,      // nothing yet
  file,      // a regular file, replaced in one step
  read_only, // a regular file marked read-only, which is not replaced
  stream,    // a FIFO or a character device (a terminal, /dev/null), written in place
  folder,    // a folder
  other,     // anything else (a socket, a block device)
  link_loop, // symbolic links that lead round in a loop, or more than 40 in a row
  // A symbolic link that another user made in a folder that all users may
  // write to and that is sticky (/tmp), which is not followed: the
  // system's protection of such links (fs.protected_symlinks) would refuse
  // it, and the output could replace any file of the user's.
  foreign_link,
};
// final is the name that the links at path lead to (path itself when it is
// no link).
os_kind os_output_kind(const std::string& path, std::string& final);

// Creates a new file named .quorel-XXXXXXXXXXXX.tmp in the folder of final,
// never an existing one and never through a link; the folder is held open,
// so that a folder renamed during the run still gets the output. Until the
// output is committed or discarded, an interrupt removes the file before it
// ends the process. Gives null and sets why when it cannot.
os_output* os_create_temp(const std::string& final, std::string& why);
// Opens a FIFO or character device for writing, in place; null and why
// when it cannot.
os_output* os_open_in_place(const std::string& final, std::string& why);
bool os_write(os_output* o, const char* p, size_t n, std::string& why);
// A temporary file: flushed to the disk, given the permission bits (less
// setuid, setgid and sticky) and, where the program may, the owner of the
// file it replaces, checked to be the file written, and renamed onto final
// in one step. In place: closed. On success o is released and null; after a
// failure it is left for os_discard.
bool os_commit(os_output*& o, std::string& why);
// Closes the output and removes the temporary file; o is released and null.
void os_discard(os_output*& o);

// A key that is the same for two paths exactly when they name the same
// file: that of the file where it exists, else its folder's and its name.
std::string os_place_id(const std::string& path);
// True when standard output or error is the existing file path.
bool os_console_is(console_stream stream, const std::string& path);
// "out of memory" on standard error, without taking memory; a temporary
// file is removed first.
void os_out_of_memory();

// Standard input: up to n bytes; 0 at the end of input, -1 on an error.
long os_read_console(char* buf, size_t n, std::string& why);
// Standard output or standard error.
bool os_write_console(console_stream stream, std::string_view text, std::string& why);
// True when the program has a console window of its own, opened for it
// alone (started from a file manager), that closes when it ends.
bool os_own_console();
