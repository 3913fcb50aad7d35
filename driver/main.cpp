// quorel: writes a Molden file's vibrational analysis in the layout of a
// Gaussian frequency job. The whole program is quorel_run; main() only
// starts the system's services and reports memory running out anywhere,
// even while the arguments are read.
#include "driver/program.h"
#include "os/os.h"

#include <cstdlib>
#include <new>

namespace {

// Memory kept back for the exception that reports memory running out: the
// C++ runtime takes the exception itself from the heap, and its own
// emergency store is missing when memory ran out before main. The first
// time an allocation fails it is given back and the allocation tried once
// more; the next failure throws std::bad_alloc, which then has room. When
// there was not even room for the reserve, nor is there for an exception:
// the report is written (and a temporary file removed) without one.
void* reserve = nullptr;
bool reserved = false;

void on_no_memory() {
  if (reserve) {
    std::free(reserve);
    reserve = nullptr;
    return;
  }
  if (!reserved) {
    os_out_of_memory();
    std::_Exit(1);
  }
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

} // namespace

int main(int argc, char** argv) {
  try {
    reserve = std::malloc(64 << 10);
    reserved = reserve != nullptr;
    std::set_new_handler(on_no_memory);
    os_start();
    return quorel_run(os_args(argc, argv));
  } catch (const std::bad_alloc&) {
    os_out_of_memory();
    return 1;
  }
}
