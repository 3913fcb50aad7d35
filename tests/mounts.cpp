/*
 * Mounts a file system for a test by running outside programs, and takes it down when the mounted
 * object is destroyed. Both mount functions check for root and /dev/fuse first, then try the tools
 * they need, and leave a reason in skip when a step fails. Commands go through start, or through
 * run when their end is awaited, with their output in a log beside the mount point. From path and
 * pid the destructor knows what to unmount and which process to reap.
 */
#include "mounts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string source = QUOREL_SOURCE_DIR;

// Why FUSE cannot be had here, or empty.
std::string fuse_unavailable() {
  if (geteuid() != 0)
    return "needs root to mount a file system";
  if (access("/dev/fuse", R_OK | W_OK) != 0)
    return "no /dev/fuse on this machine";
  return std::string();
}

// A mounted folder lies on another device than its parent, so the two st_dev values differ. A path
// that stat cannot reach counts as not mounted.
bool is_mount(const std::string& mnt) {
  struct stat a, b;
  return stat(mnt.c_str(), &a) == 0 && stat((mnt + "/..").c_str(), &b) == 0 && a.st_dev != b.st_dev;
}

std::string slurp(const std::string& path) {
  std::string s;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char buf[4096];
  for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
    s.append(buf, static_cast<size_t>(n));
  if (fd >= 0)
    close(fd);
  return s;
}

// Starts argv (found on PATH) with its output and errors in log; gives the
// process id, or -1.
int start(const std::vector<std::string>& argv, const std::string& log) {
  // args points into the strings of copy, so copy must stay as it is until the exec.
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& a : copy)
    args.push_back(a.data());
  args.push_back(nullptr);
  int pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (fd < 0 || in < 0 || dup2(in, 0) < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
      _exit(126);
    execvp(args[0], args.data());
    // Tools of the super-user, where PATH leaves their folders out.
    for (const char* dir : {"/usr/sbin/", "/sbin/"})
      if (argv[0].find('/') == std::string::npos)
        execv((dir + argv[0]).c_str(), args.data());
    _exit(127);
  }
  return pid;
}

// Runs argv to its end: its exit status (127: not found), its output in out.
int run(const std::vector<std::string>& argv, const std::string& log, std::string& out) {
  int pid = start(argv, log);
  int st = 0;
  while (pid > 0 && waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  out = slurp(log);
  // -1 stands for a failed fork or an end by a signal.
  return pid > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

} // namespace

mounted::~mounted() {
  // A busy mount refuses the plain unmount; MNT_DETACH then takes it out of the tree at once and
  // finishes when its last user is gone.
  if (!path.empty() && is_mount(path) && umount2(path.c_str(), 0) != 0)
    umount2(path.c_str(), MNT_DETACH);
  if (pid > 0) {
    // The file system's process ends once unmounted.
    int st = 0;
    // 500 waits of 10 ms give it 5 s. If the loop has reaped the process, the next waitpid gives
    // -1 and not 0, so no signal goes to a process id already given up.
    for (int i = 0; i < 500 && waitpid(pid, &st, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, &st, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
  }
}

void mount_faultfs(mounted& m, const std::string& folder, const std::string& mnt,
                   const std::vector<std::string>& options) {
  m.skip = fuse_unavailable();
  if (!m.skip.empty())
    return;
  const std::string log = mnt + ".log";
  std::string out;
  if (run({"/usr/bin/python3", "-c", "import fusepy"}, log, out) != 0) {
    m.skip = "the FUSE file system needs /usr/bin/python3 with python3-fusepy";
    m.tool_missing = true;
    return;
  }
  std::vector<std::string> argv = {"/usr/bin/python3", source + "/tests/fs/faultfs.py"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(folder);
  argv.push_back(mnt);
  m.pid = start(argv, log);
  // Set before the mount is there, so that the destructor also cleans up after the timeout below.
  m.path = mnt;
  for (int i = 0; i < 1000; ++i) {
    if (is_mount(mnt))
      return;
    int st = 0;
    // The process has ended and is reaped by this call; pid goes back to -1 so that the destructor
    // does not wait for it again.
    if (waitpid(m.pid, &st, WNOHANG) == m.pid) {
      m.pid = -1;
      m.skip = "the FUSE file system did not mount: " + slurp(log);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m.skip = "the FUSE file system did not mount within 10 s: " + slurp(log);
}

void mount_ignore_case(mounted& m, const std::string& image, const std::string& mnt) {
  m.skip = fuse_unavailable();
  if (!m.skip.empty())
    return;
  const std::string log = mnt + ".log";
  int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // 16 << 20 is 16 MiB; ftruncate sets the size without writing the bytes.
  bool sized = fd >= 0 && ftruncate(fd, 16 << 20) == 0;
  if (fd >= 0)
    close(fd);
  if (!sized) {
    m.skip = "cannot make the image " + image;
    return;
  }
  std::string out;
  int made = run({"mkntfs", "-F", "-f", "-q", image}, log, out);
  if (made == 127 || made == 126) {
    m.skip = "the case-insensitive mount needs ntfs-3g (mkntfs, lowntfs-3g)";
    m.tool_missing = true;
    return;
  }
  if (made != 0) {
    m.skip = "mkntfs failed: " + out;
    return;
  }
  int mounted_ok = run({"lowntfs-3g", "-o", "ignore_case", image, mnt}, log, out);
  if (mounted_ok == 127) {
    m.skip = "the case-insensitive mount needs ntfs-3g (lowntfs-3g)";
    m.tool_missing = true;
    return;
  }
  m.path = mnt;
  if (mounted_ok != 0 || !is_mount(mnt))
    m.skip = "lowntfs-3g did not mount: " + out;
}
