// quorel: writes a Molden file's vibrational analysis in the layout of a
// Gaussian frequency job.
#include "driver/program.h"
#include "os/os.h"

int main(int argc, char** argv) {
  os_start();
  return quorel_run(os_args(argc, argv));
}
