// What the finished output is given before it takes its name
// (give_attributes): the earlier file's permission bits, owner, ACL and
// extended attributes, copied through the descriptors, never a wider
// permission; or, for a new file, what a shell's redirection would give
// it: the folder's default ACL where it has one, else 0666 less the umask.
// The ACLs are the kernel's extended attributes system.posix_acl_access
// and system.posix_acl_default (Linux); elsewhere the permission bits
// alone.
#include "os/posix/shared.h" // first: it sets the size of off_t

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace {

mode_t current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// The owner and group of the earlier file, where the program may (as
// root); else its group, where the user belongs to it; else the file stays
// the user's.
void keep_owner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0)
    return;
  int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)ignored;
}

// Gives fd the permission bits mode. Where the file system cannot store
// them (it has no chmod: ENOSYS; does not support it: EOPNOTSUPP; refuses
// it even to the owner of the file, as FAT does: EPERM) they are not
// copied, as cp does not copy them there: the file keeps the bits it was
// created with, which are never wider.
bool set_mode(int fd, mode_t mode, std::string& why) {
  if (fchmod(fd, mode) == 0)
    return true;
  int err = errno;
  bool unsupported = err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
  unsupported = unsupported || err == ENOTSUP;
#endif
  if (unsupported)
    return true;
  why = reason(err);
  return false;
}

// An ACL as the kernel stores it: a 4-byte version, then 8 bytes an entry
// (tag, permissions, id; little-endian).
enum acl_tag : uint16_t {
  user_obj = 0x01,
  group_obj = 0x04,
  mask_tag = 0x10,
  other_tag = 0x20,
};

uint16_t entry_word(const std::string& acl, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(acl[at]) |
                               static_cast<unsigned char>(acl[at + 1]) << 8);
}

void set_entry_perm(std::string& acl, size_t at, unsigned perm) {
  acl[at + 2] = static_cast<char>(perm & 7);
  acl[at + 3] = 0;
}

// The permission bits of a file whose ACL could not be kept: the owner's
// and the others' entries, and for the group what its owning group was
// allowed (the group entry within the mask), never the mask itself, which
// may allow more. Named users and groups lose their access.
mode_t narrowed_mode(const std::string& acl, mode_t mode) {
  unsigned group = 0, mask = 7;
  for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
    uint16_t tag = entry_word(acl, at), perm = entry_word(acl, at + 2) & 7;
    if (tag == group_obj)
      group = perm;
    else if (tag == mask_tag)
      mask = perm;
  }
  return (mode & ~static_cast<mode_t>(070)) | static_cast<mode_t>((group & mask) << 3);
}

// A folder's default ACL made the ACL of a new file created with mode, as
// the kernel makes it; mode becomes the file's permission bits. True when
// the ACL holds more than those bits (named users or groups, a mask).
bool acl_for_new_file(std::string& acl, mode_t& mode) {
  bool extended = false;
  size_t group_at = 0, mask_at = 0;
  for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
    unsigned perm = entry_word(acl, at + 2) & 7;
    switch (entry_word(acl, at)) {
    case user_obj:
      perm &= (mode >> 6) & 7;
      set_entry_perm(acl, at, perm);
      mode = (mode & ~static_cast<mode_t>(0700)) | static_cast<mode_t>(perm << 6);
      break;
    case group_obj:
      group_at = at;
      break;
    case mask_tag:
      mask_at = at;
      extended = true;
      break;
    case other_tag:
      perm &= mode & 7;
      set_entry_perm(acl, at, perm);
      mode = (mode & ~static_cast<mode_t>(07)) | perm;
      break;
    default: // a named user or group
      extended = true;
      break;
    }
  }
  size_t at = mask_at ? mask_at : group_at;
  if (at) {
    unsigned perm = entry_word(acl, at + 2) & 7 & ((mode >> 3) & 7);
    set_entry_perm(acl, at, perm);
    mode = (mode & ~static_cast<mode_t>(070)) | static_cast<mode_t>(perm << 3);
  }
  return extended;
}

#ifdef __linux__

const char* const acl_access = "system.posix_acl_access";
const char* const acl_default = "system.posix_acl_default";

// An attribute's value through get(buffer, size), as fgetxattr takes
// them; false when there is none or it cannot be read.
template <class Get> bool read_value(Get get, std::string& value) {
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = get(nullptr, 0);
    if (n < 0)
      return false;
    value.assign(static_cast<size_t>(n), '\0');
    ssize_t k = n == 0 ? 0 : get(&value[0], value.size());
    if (k >= 0) {
      value.resize(static_cast<size_t>(k));
      return true;
    }
    if (errno != ERANGE) // grown since it was measured: again
      return false;
  }
  return false;
}

// The value of the extended attribute name of fd.
bool get_attribute(int fd, const char* name, std::string& value) {
  return read_value([&](char* buf, size_t n) { return fgetxattr(fd, name, buf, n); }, value);
}

// The same of what entry names in the folder held open as dir ("." the
// folder itself), through its path in /proc: for the folder's O_PATH
// handle, which takes no attribute calls, and for a file that may not be
// opened for reading. A link there is not followed.
bool attribute_at(int dir, const std::string& entry, const char* name, std::string& value) {
  std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + entry;
  return read_value([&](char* buf, size_t n) { return lgetxattr(path.c_str(), name, buf, n); },
                    value);
}

// The names of fd's extended attributes, each ended by a NUL.
std::string attribute_names(int fd) {
  std::string names;
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = flistxattr(fd, nullptr, 0);
    if (n <= 0)
      return std::string();
    names.assign(static_cast<size_t>(n), '\0');
    ssize_t k = flistxattr(fd, &names[0], names.size());
    if (k >= 0) {
      names.resize(static_cast<size_t>(k));
      return names;
    }
    if (errno != ERANGE)
      return std::string();
  }
  return std::string();
}

// Copies the extended attributes of the earlier file (open as from) to
// fd, its ACL among them, and drops an ACL that fd took from the folder
// when the earlier file has none. Gives the earlier file's ACL in acl when
// it could not be kept, so that the permissions can be narrowed.
void copy_attributes(int from, int fd, std::string& acl) {
  std::string names = attribute_names(from), value;
  bool had_acl = false;
  for (size_t at = 0, end; at < names.size(); at = end + 1) {
    end = names.find('\0', at);
    if (end == std::string::npos)
      break;
    const char* name = names.c_str() + at;
    if (!get_attribute(from, name, value))
      continue;
    bool kept = fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
    // Others (security.*, trusted.*) may be the system's to give: as an
    // editor that saves in place, what cannot be set is left.
    if (std::string(name) == acl_access) {
      had_acl = true;
      if (!kept)
        acl = value;
    }
  }
  if (!had_acl || !acl.empty())
    fremovexattr(fd, acl_access);
}

// The default ACL of the folder held open as dir.
bool folder_default_acl(int dir, std::string& acl) {
  return attribute_at(dir, ".", acl_default, acl);
}

// The ACL of name in the folder dir, for a file that could not be opened.
bool acl_at(int dir, const std::string& name, std::string& acl) {
  return attribute_at(dir, name, acl_access, acl);
}

bool set_acl(int fd, const std::string& acl) {
  return fsetxattr(fd, acl_access, acl.data(), acl.size(), 0) == 0;
}

void drop_acl(int fd) { fremovexattr(fd, acl_access); }

#else

void copy_attributes(int, int, std::string&) {}
bool folder_default_acl(int, std::string&) { return false; }
bool acl_at(int, const std::string&, std::string&) { return false; }
bool set_acl(int, const std::string&) { return false; }
void drop_acl(int) {}

#endif

// The earlier file, name in dir, whose status is old.
bool take_earlier(int fd, int dir, const std::string& name, const struct stat& old,
                  const struct stat& mine, std::string& why) {
  if (!(old.st_mode & S_IWUSR)) {
    why = "the file is read-only";
    return false;
  }
  if (old.st_uid != mine.st_uid || old.st_gid != mine.st_gid)
    keep_owner(fd, old);
  mode_t mode = old.st_mode & 0777; // setuid, setgid and sticky dropped
  // Its attributes through a descriptor of its own, checked to be the file
  // looked at. Of one that cannot be read, the ACL only narrows the mode.
  int from = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  std::string lost_acl;
  if (from >= 0 && fstat(from, &st) == 0 && same_inode(st, old))
    copy_attributes(from, fd, lost_acl);
  else if (from < 0 && acl_at(dir, name, lost_acl))
    drop_acl(fd);
  if (from >= 0)
    close(from);
  if (!lost_acl.empty())
    mode = narrowed_mode(lost_acl, mode);
  return set_mode(fd, mode, why);
}

// A new file: the folder's default ACL, for a file created with 0666, as
// the kernel gives it to a file that a shell's redirection creates (the
// umask then does not count); else 0666 less the umask. The temporary
// file, created 0600, took the default ACL within 0600.
bool take_new(int fd, int dir, std::string& why) {
  mode_t mode = 0666 & ~current_umask();
  std::string acl;
  if (folder_default_acl(dir, acl)) {
    mode = 0666;
    if (!acl_for_new_file(acl, mode))
      drop_acl(fd);
    else if (!set_acl(fd, acl)) {
      drop_acl(fd);
      mode = narrowed_mode(acl, mode);
    }
  }
  return set_mode(fd, mode, why);
}

} // namespace

bool give_attributes(int fd, int dir, const std::string& name, const struct stat& mine,
                     std::string& why) {
  struct stat old;
  if (fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
    return take_earlier(fd, dir, name, old, mine, why);
  return take_new(fd, dir, why);
}
