// Runs the built program in a child process and collects what it did.
#pragma once

#include <string>
#include <vector>

struct progrun {
  int status = -1; // exit status, or -1 when a signal ended it
  int signal = 0;  // the signal that ended it, or 0
  std::string out; // stdout
  std::string err; // stderr
  long maxrss_kb = 0;
};

struct progopts {
  std::string cwd;       // run here (empty: the current directory)
  std::string input;     // fed to stdin, then end of input
  long fsize_limit = -1; // RLIMIT_FSIZE in bytes, SIGXFSZ ignored (-1: none)
  long open_files = -1;  // RLIMIT_NOFILE (-1: as it is)
};

// Runs QUOREL_BIN with args.
progrun run_quorel(const std::vector<std::string>& args, const progopts& o = progopts());

// A child running QUOREL_BIN that the test watches while it runs.
struct child {
  int pid = -1;
  int status = 0; // as waitpid gives it
  int outfd = -1; // the read end of its stdout, when asked for
};

struct childopts {
  std::string cwd;    // run here
  std::string logdir; // stdout and stderr go to files here
  std::string stdin_path = "/dev/null";
  bool stdout_pipe = false; // stdout to a pipe (outfd) instead of logdir/stdout
  int stdout_fd = -1;       // stdout to this descriptor of the test's instead
  long as_bytes = -1;       // RLIMIT_AS (-1: none)
  std::vector<int> ignored; // signals the child starts with ignored
  bool append_logs = false; // logdir/stdout and stderr appended to, not emptied first
};

child start_quorel(const std::vector<std::string>& args, const childopts& o);
void wait_child(child& c);

// A fresh empty folder under the system's temporary folder, removed with
// remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);
// Makes a folder (an existing one is left as it is).
void make_dir(const std::string& dir);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// Names in dir, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& dir);

// A fresh folder for one test, removed with all it holds at the end of
// the scope.
struct tempdir {
  std::string path = make_temp_dir();
  tempdir() = default;
  tempdir(const tempdir&) = delete;
  ~tempdir() { remove_tree(path); }
};

// True when dir holds a temporary output file (.quorel-*).
inline bool has_tmp(const std::string& dir) {
  for (const std::string& n : list_dir(dir))
    if (n.rfind(".quorel-", 0) == 0)
      return true;
  return false;
}
