/*
 * Computes the thermochemistry of a model and passes its summary to the writers of the log.
 * read_positions has to come first, since the other steps work from the positions it stores in the
 * model. The isotopes and point group lines need the geometry alone, while the closing summary
 * also needs the frequencies and displacements, so the modes must have been read by then. No
 * result is kept between steps: each computes anew from the model.
 */
#include "driver/thermochemistry_steps.h"

#include "analysis/gas_thermochemistry.h"
#include "analysis/summary.h"
#include "common/decimal.h"
#include "common/fail.h"
#include "gaussian_log/orientation.h"
#include "gaussian_log/thermochemistry.h"
#include "molden/geometry.h"

namespace {

// The computation and the summary both take their settings from here, so they cannot differ in
// temperature, pressure or symmetry number.
thermochemistry_request request_of(const model& m) {
  thermochemistry_request r;
  r.temperature = m.opt.temperature;
  r.pressure = m.opt.pressure;
  r.multiplicity = m.opt.multiplicity;
  r.symmetry_number = m.opt.symmetry_number;
  r.solid = m.has_cell;
  return r;
}

// The two empty lists stand for the frequencies and displacements, which lets this run before any
// mode is read.
gas_thermochemistry geometry_alone(const model& m) {
  return gas_thermochemistry_of(m.positions, m.atomic_numbers, {}, {}, request_of(m));
}

thermochemistry_summary summary_of(const model& m, const gas_thermochemistry& g) {
  return summarise(g, m.atomic_numbers, request_of(m), m.opt.has_energy, m.opt.energy);
}

// A value with d decimals, for the notes.
std::string decimals(double v, int d) {
  // Sign, point and 309 digits take 311 characters, which leaves 89 for decimals; the calls here
  // ask for 5 at most.
  char buf[400]; // the largest double has 309 digits
  return std::string(buf, fixed_chars(buf, buf + sizeof buf, v, d));
}

// "mode 1 (-912.3400 cm^-1)", or "modes 1, 2 and 4 (-912.3400, 3.1000 and
// 4.0000 cm^-1)".
std::string modes_named(const model& m, const gas_thermochemistry& g, mode_use use) {
  // At least one mode must have this use, or the text names none; add_notes checks the matching
  // count before each call.
  std::vector<size_t> picked;
  for (size_t k = 0; k < g.uses.size(); ++k)
    if (g.uses[k] == use)
      picked.push_back(k);
  std::string numbers, values;
  for (size_t i = 0; i < picked.size(); ++i) {
    // With three modes picked the joins are nothing, a comma and "and"; with two, i = 1 is already
    // the last, so no comma appears.
    const char* join = i == 0 ? "" : i + 1 == picked.size() ? " and " : ", ";
    numbers += cat(join, picked[i] + 1);
    values += cat(join, decimals(m.frequencies[picked[i]], 4));
  }
  return cat(picked.size() == 1 ? "mode " : "modes ", numbers, " (", values, " cm^-1)");
}

// Appends to m.notes without clearing it, so earlier notes stay in front.
void add_notes(model& m, const gas_thermochemistry& g) {
  std::vector<std::string>& n = m.notes;
  std::string at = cat("thermochemistry at ", decimals(m.opt.temperature, 2), " K");
  if (m.has_cell)
    n.push_back(cat(at, ": the file has a cell, so a solid: the vibrational part alone (no "
                        "translation, rotation or electronic part)"));
  else
    n.push_back(cat(at, " and ", decimals(m.opt.pressure, 5), " atm: point group ",
                    point_group_name(g.group), ", rotational symmetry number ", g.symmetry_number,
                    m.opt.symmetry_number > 0 ? " (as given)" : " (from the point group)",
                    ", masses of the most abundant isotopes"));
  if (g.rigid_motion_count > 0)
    n.push_back(cat(modes_named(m, g, mode_use::rigid_motion),
                    g.rigid_motion_count == 1 ? " moves" : " move",
                    " the molecule as a whole (a translation or rotation, by its shape): left "
                    "out of the vibrations"));
  if (g.imaginary_count > 0)
    n.push_back(cat(modes_named(m, g, mode_use::imaginary), g.imaginary_count == 1 ? " is" : " are",
                    " imaginary: left out of the vibrations, as Gaussian does"));
  if (g.zero_frequency_count > 0)
    n.push_back(cat(modes_named(m, g, mode_use::zero_frequency),
                    " with a zero frequency: left out of the vibrations"));
  if (g.fixed_atom_count > 0)
    n.push_back(cat(g.fixed_atom_count, g.fixed_atom_count == 1 ? " atom does" : " atoms do",
                    " not move in any mode: the modes are those of a partial Hessian, and so "
                    "is the thermochemistry"));
  if (!m.opt.has_energy)
    n.push_back("no --energy given: a Molden file holds no electronic energy, so the SCF "
                "energy is 0 and the sums hold the corrections alone");
}

} // namespace

void read_positions(molden_file& f, model& m) {
  begin_atoms(f, m);
  double scale = m.in_angstrom ? 1.0 : bohr_to_angstrom;
  // Emptied first, so that a second call does not append to old positions. Each atom then adds x,
  // y, z in turn: atom 2 starts at index 3.
  m.positions.clear();
  int32_t atomic_number = 0;
  double x = 0, y = 0, z = 0;
  for (int32_t k = 1; k <= m.atom_count; ++k) {
    read_atom(f, m, k, atomic_number, x, y, z);
    for (double v : {x, y, z})
      m.positions.push_back(v * scale);
  }
  // Tested before the geometry is computed, so that an empty file gets its own message.
  if (m.atom_count == 0)
    fail(f.path, ": no atoms, so no thermochemistry (--thermo)");
  if (geometry_alone(m).degenerate)
    fail(f.path, ": the atoms are all on one point (within 0.01 Angstrom), have no mass or have "
                 "coordinates that are not finite numbers, so the thermochemistry (--thermo) "
                 "cannot be computed");
}

void write_isotopes_of(channel& out, const model& m) {
  write_isotopes(out, summary_of(m, geometry_alone(m)));
}

channel point_group_lines(const model& m) {
  channel lines;
  write_point_group(lines, summary_of(m, geometry_alone(m)));
  return lines;
}

// One result serves both the summary and the notes, so the modes named as left out are those of
// the computation just written.
void write_thermochemistry_of(channel& out, model& m) {
  gas_thermochemistry g = gas_thermochemistry_of(m.positions, m.atomic_numbers, m.frequencies,
                                                 m.displacements, request_of(m));
  write_thermochemistry(out, summary_of(m, g));
  add_notes(m, g);
}
