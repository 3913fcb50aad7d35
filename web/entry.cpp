// The program as the web page calls it: a few C functions around
// quorel_run and the browser's in-memory files. The page puts the Molden
// file (and any typed input) in, runs with the arguments, and reads the
// console text and the files back.
#include "driver/program.h"
#include "molden/elements.h"
#include "os/browser.h"
#include "os/os.h"

#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string>::const_iterator nth_file(int i) {
  auto it = mem_files().begin();
  std::advance(it, i);
  return it;
}

} // namespace

extern "C" {

void qw_reset() { mem_reset(); }

// Makes the file at path n bytes long and gives where the host writes them:
// a large file is copied once, straight into its place.
char* qw_put(const char* path, size_t n) { return mem_put(path, n); }

void qw_input(const char* data, size_t n) { mem_set_input(std::string(data, n)); }

// args: n bytes, the arguments each ended by a NUL. Gives the exit status.
int qw_run(const char* args, size_t n) {
  try {
    std::vector<std::string> v;
    size_t beg = 0;
    for (size_t i = 0; i < n; ++i)
      if (args[i] == '\0') {
        v.emplace_back(args + beg, i - beg);
        beg = i + 1;
      }
    return quorel_run(v);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside a conversion, as the console program's main
    // reports it.
    os_out_of_memory();
    return 1;
  }
}

// What the run wrote on standard output and on standard error.
const char* qw_stdout() { return mem_console(console_stream::out).data(); }
size_t qw_stdout_size() { return mem_console(console_stream::out).size(); }
const char* qw_stderr() { return mem_console(console_stream::err).data(); }
size_t qw_stderr_size() { return mem_console(console_stream::err).size(); }

int qw_file_count() { return static_cast<int>(mem_files().size()); }
const char* qw_file_name(int i) { return nth_file(i)->first.c_str(); }
const char* qw_file_data(int i) { return nth_file(i)->second.data(); }
size_t qw_file_size(int i) { return nth_file(i)->second.size(); }

// The symbol of element z, for the molecule view; "" when there is none.
const char* qw_element(int z) { return element_symbol(z); }
}
