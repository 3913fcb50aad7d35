// Runs one command and reports its whole-process wall time and peak memory:
//   runone CMD [ARGS...]
// prints "SECONDS MAXRSS_BYTES" on stderr. A small starter of its own keeps
// the child's peak memory its own: a child forked from a large parent would
// count the parent's pages until it execs.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0)
    return 1;
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage ru;
  if (wait4(pid, &status, 0, &ru) < 0)
    return 1;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fprintf(stderr, "%.6f %ld\n", wall, ru.ru_maxrss * 1024L);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
