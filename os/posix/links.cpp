// The symbolic links of an output path, followed by hand to the name they
// lead to (follow_links), where the temporary file is made and which it
// replaces: each link checked as the system's protection of links in
// shared folders (fs.protected_symlinks) checks it, and a loop found.
#include "os/posix/shared.h" // first: it sets the size of off_t

#include <unistd.h>

namespace {

// True when the link at path, whose own status is ls, may be followed: the
// system follows a link in a folder that is sticky and that every user may
// write to (/tmp) only for the link's owner or when the folder's owner made
// it, since anyone could have put it there. The rule holds whatever the
// system's own setting, which a program cannot count on.
bool may_follow(const std::string& path, const struct stat& ls) {
  if (ls.st_uid == geteuid())
    return true;
  struct stat folder;
  if (!stat_path(folder_of(path), folder))
    return true; // then nothing can be made there either
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & shared) != shared || folder.st_uid == ls.st_uid;
}

} // namespace

link_walk follow_links(const std::string& path, std::string& final) {
  final = path;
  // As many links in a row as the system follows (40); one more is a loop.
  for (int hop = 0; final.find('\0') == std::string::npos; ++hop) {
    struct stat ls;
    if (lstat(final.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode))
      return link_walk::done;
    if (!may_follow(final, ls))
      return link_walk::foreign;
    if (hop == 40)
      return link_walk::loop;
    std::string to(static_cast<size_t>(ls.st_size) + 256, '\0');
    ssize_t n = readlink(final.c_str(), &to[0], to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size())
      return link_walk::done;
    to.resize(static_cast<size_t>(n));
    final = to[0] == '/' ? to : folder_of(final) + "/" + to;
  }
  return link_walk::done;
}
