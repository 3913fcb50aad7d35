// Fuzz target: the fuzzer's bytes as the Molden file, through the whole
// conversion, once in the plain layout and, when that succeeds, once more in
// the compatible layout with km/mol intensities, and once with --thermo.
// Console and output go to sinks that drop what they are given; a failed
// read ends in run_error.
#include "driver/convert.h"
#include "common/fail.h"
#include "molden/lines.h"

#include <cstddef>
#include <cstdint>

namespace {

bool run_once(const uint8_t* data, size_t size, const options& opt) {
  sink con, out;
  con.to = dest::dropped;
  out.to = dest::dropped;
  molden_file f;
  open_molden_mem(f, "fuzz.molden", reinterpret_cast<const char*>(data), size);
  model m;
  m.opt = opt;
  bool ok = true;
  try {
    write_opening_lines(out.ch, opt);
    convert(f, m, con, out);
    flush_sink(out);
  } catch (const run_error&) {
    ok = false;
  }
  close_molden(f);
  return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  options plain;
  if (run_once(data, size, plain)) {
    options compat;
    compat.compat = true;
    compat.int_unit = intensity_unit::km_per_mol;
    compat.hpmodes = true; // and the reduced masses, read with --compat only
    run_once(data, size, compat);
    // The thermochemistry: any geometry and any modes the file gives.
    compat.thermo = true;
    run_once(data, size, compat);
  }
  return 0;
}
