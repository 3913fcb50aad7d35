/*
 * Runs the built program in a child process and gives the tests small helpers for files and
 * folders. run_quorel does a whole run: it feeds the input, collects both outputs through pipes
 * and waits for the end. start_quorel returns while the child is still running, and wait_child
 * must follow to reap it and close its output pipe. Both build the argument vector before they
 * fork, and a child that cannot be set up ends with status 127.
 */
#include "runprog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program's argument vector, made before the fork: the tests fork from
// several threads at once, and a child that allocates can wait forever for
// an allocator lock that another thread held at the moment of the fork.
struct exec_args {
  std::string bin = QUOREL_BIN;
  std::vector<std::string> copy;
  std::vector<char*> argv;
  // argv points into bin and copy, so neither may change once it is filled. A copied object would
  // still point into the strings of the first one, which is why copying is ruled out.
  explicit exec_args(const std::vector<std::string>& args) : copy(args) {
    argv.push_back(bin.data());
    for (std::string& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
  }
  exec_args(const exec_args&) = delete;
};

} // namespace

progrun run_quorel(const std::vector<std::string>& args, const progopts& o) {
  exec_args ea(args);
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err))
    throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1]: with a write end of its own input open it would never see the
    // end of that input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
      close(fd);
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0)
      _exit(127);
    if (o.fsize_limit >= 0) {
      // An ignored signal stays ignored across execv, so a write over the limit fails with EFBIG
      // instead of killing the program.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl = {static_cast<rlim_t>(o.fsize_limit), static_cast<rlim_t>(o.fsize_limit)};
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    if (o.open_files >= 0) {
      struct rlimit rl = {static_cast<rlim_t>(o.open_files), static_cast<rlim_t>(o.open_files)};
      setrlimit(RLIMIT_NOFILE, &rl);
    }
    execv(ea.bin.c_str(), ea.argv.data());
    _exit(127);
  }
  // With the child's write ends still open here, the reads below would never come to an end of
  // file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program that ends without reading its input makes write fail instead of killing the test.
  // The setting holds for the whole test process from here on.
  signal(SIGPIPE, SIG_IGN);
  progrun r;
  size_t fed = 0;
  bool inopen = true;
  if (o.input.empty()) {
    close(in[1]);
    inopen = false;
  }
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  // Runs until both outputs are closed, not until the process ends; a closed one has -1 in fds and
  // is no longer polled.
  while (open > 0) {
    struct pollfd p[3];
    int n = 0;
    for (int k = 0; k < 2; ++k)
      if (fds[k] >= 0)
        p[n++] = {fds[k], POLLIN, 0};
    if (inopen)
      p[n++] = {in[1], POLLOUT, 0};
    if (poll(p, static_cast<nfds_t>(n), -1) < 0 && errno != EINTR)
      break;
    for (int i = 0; i < n; ++i) {
      if (!p[i].revents)
        continue;
      if (inopen && p[i].fd == in[1]) {
        ssize_t w = write(in[1], o.input.data() + fed, o.input.size() - fed);
        if (w > 0)
          fed += static_cast<size_t>(w);
        // Closing the pipe tells the program that its input has ended. After a failed write the
        // rest of the input is dropped.
        if (w <= 0 || fed == o.input.size()) {
          close(in[1]);
          inopen = false;
        }
        continue;
      }
      for (int k = 0; k < 2; ++k) {
        if (p[i].fd != fds[k])
          continue;
        char buf[65536];
        ssize_t got = read(fds[k], buf, sizeof buf);
        if (got > 0) {
          sinks[k]->append(buf, static_cast<size_t>(got));
        } else {
          close(fds[k]);
          fds[k] = -1;
          --open;
        }
      }
    }
  }
  if (inopen)
    close(in[1]);
  int st = 0;
  struct rusage ru;
  // wait4 gives the resource use of this child and not of all children so far; Linux counts
  // ru_maxrss in KiB.
  wait4(pid, &st, 0, &ru);
  r.maxrss_kb = ru.ru_maxrss;
  if (WIFEXITED(st))
    r.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st))
    r.signal = WTERMSIG(st);
  return r;
}

child start_quorel(const std::vector<std::string>& args, const childopts& o) {
  exec_args ea(args);
  const std::string outpath = o.logdir + "/stdout", errpath = o.logdir + "/stderr";
  const int flags = O_WRONLY | O_CREAT | (o.append_logs ? O_APPEND : O_TRUNC);
  child c;
  int p[2] = {-1, -1};
  if (o.stdout_pipe && pipe(p) != 0)
    throw std::runtime_error("pipe");
  c.pid = fork();
  if (c.pid == 0) {
    int in = open(o.stdin_path.c_str(), O_RDONLY);
    // A descriptor given by the caller comes before the pipe, and the pipe before the log file.
    int out = o.stdout_fd >= 0 ? o.stdout_fd
              : o.stdout_pipe  ? p[1]
                               : open(outpath.c_str(), flags, 0644);
    int err = open(errpath.c_str(), flags, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(o.cwd.c_str()) != 0)
      _exit(127);
    // Otherwise the child would hold a reader of its own pipe, and its writes would not fail once
    // the test closes outfd.
    if (o.stdout_pipe)
      close(p[0]);
    if (o.as_bytes >= 0) {
      struct rlimit rl = {static_cast<rlim_t>(o.as_bytes), static_cast<rlim_t>(o.as_bytes)};
      setrlimit(RLIMIT_AS, &rl);
    }
    struct rlimit nocore = {0, 0}; // signals that dump core leave none
    setrlimit(RLIMIT_CORE, &nocore);
    for (int sig : o.ignored)
      signal(sig, SIG_IGN);
    execv(ea.bin.c_str(), ea.argv.data());
    _exit(127);
  }
  if (o.stdout_pipe) {
    // Only then does outfd reach its end when the child is gone.
    close(p[1]);
    c.outfd = p[0];
  }
  return c;
}

// status keeps the raw value of waitpid, to be taken apart with WIFEXITED and the like. A child
// stuck on a full pipe never ends, so long output has to be read from outfd before this call.
void wait_child(child& c) {
  while (waitpid(c.pid, &c.status, 0) < 0 && errno == EINTR) {
  }
  if (c.outfd >= 0)
    close(c.outfd);
  c.outfd = -1;
}

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the name it chose over the X's in tmpl.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorel-test-XXXXXX";
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("mkdtemp");
  return tmpl;
}

void remove_tree(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..")
        continue;
      std::string p = dir + "/" + name;
      struct stat st;
      // lstat does not follow links, so a link to a folder is itself removed and the folder behind
      // it is left alone.
      if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        remove_tree(p);
      else
        unlink(p.c_str());
    }
    closedir(d);
  }
  // rmdir takes only an empty folder, so it comes last.
  rmdir(dir.c_str());
}

void make_dir(const std::string& dir) { mkdir(dir.c_str(), 0777); }

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for a link whose target is missing, too.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(d);
  }
  // readdir gives no fixed order; sorted names can be compared with a list.
  std::sort(names.begin(), names.end());
  return names;
}
