// Output links and attributes, on the built program: a link that another
// user planted in a shared folder, dangling links that lead two outputs to
// one file, link loops, and the earlier output's ACL and extended
// attributes (or, for a new file, the folder's default ACL and the umask).
#include "runprog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const std::string source = QUOREL_SOURCE_DIR;
const std::string co2 = read_file(source + "/examples/co2.molden");
const std::string co2_out = read_file(source + "/tests/outputs/co2_fake.out");

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link in a folder that every user may write to and that is sticky
// (/tmp) is followed only when it is the user's own or the folder owner's,
// as the kernel's fs.protected_symlinks has it; otherwise the run says so
// and nothing is written. Elsewhere, anyone's link is followed.
TEST(OutputLinks, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root (links and folders of other users)";
  const struct {
    mode_t folder;      // the mode of the folder S that holds the link
    uid_t folder_owner; // its owner
    uid_t link_owner;   // the owner of S/x_fake.out -> ../precious
    bool followed;
  } cases[] = {
      {01777, 0, 4321, false},   {01777, 4321, 5555, false}, {01777, 4321, 4321, true},
      {01777, 4321, 0, true},    {0777, 0, 4321, true},      {01775, 0, 4321, true},
      {01770, 4321, 5555, true},
  };
  for (const auto& c : cases) {
    std::string label = "folder " + std::to_string(c.folder) + " of " +
                        std::to_string(c.folder_owner) + ", link of " +
                        std::to_string(c.link_owner);
    tempdir d;
    make_dir(d.path + "/S");
    write_file(d.path + "/S/x.molden", co2);
    write_file(d.path + "/precious", "precious");
    std::string link = d.path + "/S/x_fake.out";
    ASSERT_EQ(symlink("../precious", link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown((d.path + "/S").c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(chmod((d.path + "/S").c_str(), c.folder), 0);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"S/x.molden"}, o);
    EXPECT_TRUE(is_link(link)) << label;
    EXPECT_FALSE(has_tmp(d.path) || has_tmp(d.path + "/S")) << label;
    if (c.followed) {
      EXPECT_EQ(r.status, 0) << label << ": " << r.err;
      EXPECT_TRUE(read_file(d.path + "/precious") == co2_out) << label;
    } else {
      EXPECT_EQ(r.status, 1) << label;
      EXPECT_NE(r.err.find("cannot write 'S/x_fake.out': it is a symbolic link that another user "
                           "made in a folder that all users may write to, and is not followed"),
                std::string::npos)
          << label << ": " << r.err;
      EXPECT_EQ(read_file(d.path + "/precious"), "precious") << label;
    }
  }
}

// Every link on the way is checked: one of the user's own that leads to
// another user's link in a shared folder is refused as well.
TEST(OutputLinks, AnotherUsersLinkFurtherOnIsNotFollowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root (links of other users)";
  tempdir d;
  make_dir(d.path + "/S");
  write_file(d.path + "/x.molden", co2);
  write_file(d.path + "/precious", "precious");
  ASSERT_EQ(symlink("S/planted", (d.path + "/x_fake.out").c_str()), 0);
  ASSERT_EQ(symlink("../precious", (d.path + "/S/planted").c_str()), 0);
  ASSERT_EQ(lchown((d.path + "/S/planted").c_str(), 4321, 4321), 0);
  ASSERT_EQ(chmod((d.path + "/S").c_str(), 01777), 0);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"x.molden"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write 'x_fake.out': it is a symbolic link that another user"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(d.path + "/precious"), "precious");
  EXPECT_TRUE(is_link(d.path + "/x_fake.out"));
}

// Two outputs are one when their links lead to one name, whether or not a
// file is there yet: refused before anything is written.
TEST(OutputLinks, DanglingLinksThatMeetAreAClash) {
  const char* const targets[] = {"b_fake.out", "sub/../b_fake.out", "chain.out", "./b_fake.out"};
  for (const char* to : targets) {
    tempdir d;
    make_dir(d.path + "/sub");
    write_file(d.path + "/a.molden", co2);
    write_file(d.path + "/b.molden", co2);
    ASSERT_EQ(symlink(to, (d.path + "/a_fake.out").c_str()), 0);
    ASSERT_EQ(symlink("b_fake.out", (d.path + "/chain.out").c_str()), 0);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"a.molden", "b.molden"}, o);
    EXPECT_EQ(r.status, 1) << to;
    EXPECT_EQ(r.err, "'a.molden' and 'b.molden' would both be written to 'b_fake.out': nothing "
                     "converted (convert them one at a time, with -o)\r\n")
        << to;
    EXPECT_FALSE(exists(d.path + "/b_fake.out")) << to;
    EXPECT_TRUE(is_link(d.path + "/a_fake.out")) << to;
  }
}

// A link that leads round in a loop, or deeper than the system follows,
// is reported, and stays as it was.
TEST(OutputLinks, LinkLoopIsReported) {
  const struct {
    std::vector<std::pair<std::string, std::string>> links; // name, what it holds
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{{"loop", "loop"}}, {"-o", "loop", "a.molden"}, "loop"},
      {{{"l1", "l2"}, {"l2", "./l1"}}, {"a.molden", "-o", "l1"}, "l1"},
      {{{"a_fake.out", "a_fake.out"}}, {"a.molden"}, "a_fake.out"},
  };
  for (const auto& c : cases) {
    tempdir d;
    write_file(d.path + "/a.molden", co2);
    for (const auto& [name, to] : c.links)
      ASSERT_EQ(symlink(to.c_str(), (d.path + "/" + name).c_str()), 0);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel(c.args, o);
    EXPECT_EQ(r.status, 1) << c.output;
    EXPECT_NE(r.err.find("cannot write '" + c.output + "': Too many levels of symbolic links"),
              std::string::npos)
        << c.output << ": " << r.err;
    for (const auto& link : c.links)
      EXPECT_TRUE(is_link(d.path + "/" + link.first)) << link.first;
    EXPECT_FALSE(has_tmp(d.path)) << c.output;
  }
  // 40 links in a row are followed, as the system follows them; 41 are
  // too many.
  for (int count : {40, 41}) {
    tempdir d;
    write_file(d.path + "/a.molden", co2);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(symlink(("l" + std::to_string(i + 1)).c_str(),
                        (d.path + "/l" + std::to_string(i)).c_str()),
                0);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"a.molden", "-o", "l0"}, o);
    if (count == 40) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(read_file(d.path + "/l40") == co2_out);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_FALSE(exists(d.path + "/l41"));
    }
  }
}

// An ACL as the system stores it (system.posix_acl_access and _default):
// a version, then a tag, the permissions and an id per entry.
enum : uint16_t { user_obj = 1, user = 2, group_obj = 4, group = 8, mask = 0x10, other = 0x20 };
struct acl_entry {
  uint16_t tag, perm;
  uint32_t id = 0xffffffff;
};

std::string acl_bytes(const std::vector<acl_entry>& entries) {
  std::string s;
  auto put = [&s](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  put(2, 4);
  for (const acl_entry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return s;
}

// The value of the attribute name of path, or "(none)".
std::string attribute(const std::string& path, const char* name) {
  char buf[4096];
  ssize_t n = getxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? std::string("(none)") : std::string(buf, static_cast<size_t>(n));
}

bool set_attribute(const std::string& path, const char* name, const std::string& value) {
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

unsigned mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The earlier output's ACL and extended attributes are the new one's, and
// its permissions are never wider: the group does not gain the ACL's mask.
TEST(OutputAttributes, EarlierFilesAclAndAttributesAreKept) {
  const uint32_t nobody = 65534;
  const struct {
    unsigned mode;
    std::vector<acl_entry> acl; // empty: none
  } cases[] = {
      {0640,
       {{user_obj, 6}, {user, 6, nobody}, {group_obj, 4}, {mask, 6}, {other, 0}}}, // rw-rw----
      {0640, {{user_obj, 6}, {user, 6, nobody}, {group_obj, 4}, {mask, 4}, {other, 0}}},
      {0604, {{user_obj, 6}, {group_obj, 0}, {group, 6, 100}, {mask, 6}, {other, 4}}},
      {0640, {}},
  };
  for (const auto& c : cases) {
    tempdir d;
    write_file(d.path + "/co2.molden", co2);
    std::string out = d.path + "/co2_fake.out";
    write_file(out, "old");
    ASSERT_EQ(chmod(out.c_str(), c.mode), 0);
    if (!c.acl.empty() && !set_attribute(out, "system.posix_acl_access", acl_bytes(c.acl)))
      GTEST_SKIP() << "the temporary folder's file system takes no ACL: " << std::strerror(errno);
    if (!set_attribute(out, "user.origin", "lab notebook 7"))
      GTEST_SKIP() << "the temporary folder's file system takes no user attributes: "
                   << std::strerror(errno);
    unsigned mode = mode_of(out);
    std::string acl = attribute(out, "system.posix_acl_access");
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"co2.molden"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(out) == co2_out);
    EXPECT_EQ(mode_of(out), mode) << c.mode;
    EXPECT_EQ(attribute(out, "system.posix_acl_access"), acl) << c.mode;
    EXPECT_EQ(attribute(out, "user.origin"), "lab notebook 7") << c.mode;
  }
}

// A new output gets what a shell's redirection would give it: the folder's
// default ACL where it has one (the umask then does not count), else 0666
// less the umask. The file that open(..., O_CREAT, 0666) makes beside it is
// the measure.
TEST(OutputAttributes, NewFileGetsTheFoldersDefaultAclAndUmask) {
  const uint32_t nobody = 65534;
  const std::vector<acl_entry> defaults[] = {
      {},
      {{user_obj, 6}, {user, 6, nobody}, {group_obj, 4}, {mask, 6}, {other, 4}},
      {{user_obj, 7}, {user, 7, nobody}, {group_obj, 5}, {group, 7, 100}, {mask, 7}, {other, 0}},
      {{user_obj, 6}, {group_obj, 4}, {other, 0}},
  };
  for (const auto& def : defaults) {
    for (mode_t umask_bits : {022, 077, 0}) {
      std::string label =
          std::to_string(def.size()) + " entries, umask " + std::to_string(umask_bits);
      tempdir d;
      make_dir(d.path + "/res");
      write_file(d.path + "/co2.molden", co2);
      if (!def.empty() &&
          !set_attribute(d.path + "/res", "system.posix_acl_default", acl_bytes(def)))
        GTEST_SKIP() << "the temporary folder's file system takes no ACL: " << std::strerror(errno);
      mode_t old = umask(umask_bits);
      int fd = open((d.path + "/res/shell.out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      progopts o;
      o.cwd = d.path;
      progrun r = run_quorel({"co2.molden", "-o", "res/co2.out"}, o);
      umask(old);
      ASSERT_GE(fd, 0);
      close(fd);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(read_file(d.path + "/res/co2.out") == co2_out) << label;
      EXPECT_EQ(mode_of(d.path + "/res/co2.out"), mode_of(d.path + "/res/shell.out")) << label;
      EXPECT_EQ(attribute(d.path + "/res/co2.out", "system.posix_acl_access"),
                attribute(d.path + "/res/shell.out", "system.posix_acl_access"))
          << label;
    }
  }
}

} // namespace
