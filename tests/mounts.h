// File systems mounted for one test: a folder passed through with faults
// (tests/fs/faultfs.py, FUSE) and a case-insensitive NTFS image
// (lowntfs-3g -o ignore_case). Both need root and /dev/fuse; where they
// cannot be had, the test skips with the reason.
#pragma once

#include <string>
#include <vector>

struct mounted {
  std::string path;          // the mount point
  std::string skip;          // why it is not mounted (empty: mounted)
  bool tool_missing = false; // the reason is a program or module not installed
  int pid = -1;              // the file system's process, when it stays in front
  mounted() = default;
  mounted(const mounted&) = delete;
  ~mounted(); // unmounts
};

// Mounts folder at mnt (an empty folder) through faultfs.py with options
// ("--fail-flush", "GLOB", "--no-chmod").
void mount_faultfs(mounted& m, const std::string& folder, const std::string& mnt,
                   const std::vector<std::string>& options);
// Makes a fresh NTFS image at image and mounts it at mnt, file names
// compared without regard to case.
void mount_ignore_case(mounted& m, const std::string& image, const std::string& mnt);

// Skips the test when m is not mounted; a program missing in CI (where
// .ci/install.d installs it) fails instead.
#define SKIP_UNLESS_MOUNTED(m)                                                                     \
  do {                                                                                             \
    if (!(m).skip.empty()) {                                                                       \
      if ((m).tool_missing && std::getenv("CI"))                                                   \
        FAIL() << (m).skip;                                                                        \
      GTEST_SKIP() << (m).skip;                                                                    \
    }                                                                                              \
  } while (0)
