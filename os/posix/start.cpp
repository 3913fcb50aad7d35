// The process's start and its unplanned ends on POSIX: os_args and os_expand
// (the arguments as the shell gives them), os_start
// with the signal handler that removes the temporary file before the
// signal ends the process, the record of that file (set_tmp), and
// os_out_of_memory.
#include "os/posix/shared.h" // first: it sets the size of off_t

#include "os/os.h"
#include "os/shared.h"

#include <unistd.h>

namespace {

// The temporary file, for the signal handler: its folder's handle and its
// name there, which the handler removes with unlinkat (safe in a signal
// handler, and right even when the folder has been renamed). Set and
// cleared with the handled signals held back.
volatile sig_atomic_t tmpdir = -1;
char tmpname[40];

// Removes the temporary file, if any: safe in a signal handler.
void remove_tmp() {
  int d = tmpdir;
  if (d >= 0)
    unlinkat(d, tmpname, 0);
}

void on_signal(int sig) {
  remove_tmp();
  // The handler was reset to the default on entry and the signal is not
  // held back: raising it again ends the process as it would have.
  raise(sig);
}

// The signals whose default action ends the process and that can be
// caught, less SIGPIPE and SIGXFSZ (a failed write instead); the real-time
// signals are added in os_start.
const int fatal_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
};

// The signals given the handler: held back while the temporary file is
// created, so that the handler always knows it.
sigset_t handled;

void catch_signal(int sig) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
    return; // an inherited "ignore" stays, as under nohup
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  if (sigaction(sig, &sa, nullptr) == 0)
    sigaddset(&handled, sig);
}

} // namespace

void os_start() {
  sigemptyset(&handled);
  for (int sig : fatal_signals)
    catch_signal(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    catch_signal(sig);
#endif
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> os_args(int argc, char** argv) { return args_as_given(argc, argv); }

std::vector<std::string> os_expand(const std::string& arg, std::string&) { return {arg}; }

sigset_t hold_signals() {
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  return old;
}

void release_signals(const sigset_t& old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

void set_tmp(int dir, const std::string& name) {
  sigset_t old = hold_signals();
  tmpdir = -1;
  std::snprintf(tmpname, sizeof tmpname, "%s", name.c_str());
  tmpdir = dir;
  release_signals(old);
}

void os_out_of_memory() {
  remove_tmp();
  const char msg[] = "out of memory\r\n";
  ssize_t n = write(2, msg, sizeof msg - 1);
  (void)n;
}
