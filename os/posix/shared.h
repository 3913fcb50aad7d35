// What the POSIX files of os/ share: start.cpp (signals and the temporary
// file they remove), read.cpp (names and reading), output.cpp (the output
// file), links.cpp (its links followed), attributes.cpp (the permissions,
// owner, ACL and extended attributes it is given) and console.cpp
// (standard input, output and error).
#pragma once

// Offsets of 64 bits (off_t) on 32-bit systems too.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>

inline std::string reason(int err) { return std::strerror(err); }

// stat of path; false for a path the system would read shorter than it is.
inline bool stat_path(const std::string& path, struct stat& st) {
  return path.find('\0') == std::string::npos && stat(path.c_str(), &st) == 0;
}

// True when a and b are one file.
inline bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder of path, up to its last "/" ("." when it has none), and the
// name after it.
std::string folder_of(const std::string& path);
std::string base_of(const std::string& path);

// How following an output path's links by hand ended (links.cpp).
enum class link_walk {
  done,    // at a name that is no link (or that cannot be read as one)
  loop,    // more links in a row than the system follows
  foreign, // at a link that another user made in a shared folder
};
// Follows the symbolic links at path to the name they lead to, final (path
// itself when it is no link); final is the last name reached when the walk
// stops early.
link_walk follow_links(const std::string& path, std::string& final);

// Gives the finished temporary file fd, whose status is mine, the
// permissions, owner, ACL and extended attributes of the earlier file name
// in the folder dir, or those of a new file (attributes.cpp); false with
// the reason when the earlier file is read-only or the mode cannot be set.
bool give_attributes(int fd, int dir, const std::string& name, const struct stat& mine,
                     std::string& why);

// All n bytes to the descriptor fd, again after an interrupted write.
bool write_all(int fd, const char* p, size_t n, std::string& why);

// The signals whose handler removes the temporary file, held back from
// hold_signals until release_signals, so that the handler never sees the
// temporary file half set.
sigset_t hold_signals();
void release_signals(const sigset_t& old);
// Sets (or, with dir -1, clears) the temporary file that the signal handler
// and os_out_of_memory remove: its name in the folder held open as dir.
void set_tmp(int dir, const std::string& name);
