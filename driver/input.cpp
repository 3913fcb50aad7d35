#include "driver/input.h"

#include "driver/paths.h"
#include "os/os.h"

std::string given_path(const std::string& arg) {
  if (os_is_file(arg) || os_is_dir(arg))
    return arg;
  return trim_blanks(arg);
}
