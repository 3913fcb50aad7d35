// quorel: writes a Molden file's vibrational analysis in the layout of a
// Gaussian frequency job. The whole program is quorel_run; main() only
// starts the system's services and reports memory running out anywhere,
// even while the arguments are read.
#include "driver/program.h"
#include "os/os.h"

#include <new>

int main(int argc, char** argv) {
  try {
    os_start();
    return quorel_run(os_args(argc, argv));
  } catch (const std::bad_alloc&) {
    os_out_of_memory();
    return 1;
  }
}
