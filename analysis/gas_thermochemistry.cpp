/*
 * Takes one molecule from its geometry and modes to its thermochemistry. The masses come first,
 * because the inertia tensor and the point group are both computed from them; those two then
 * settle the rotor and the symmetry number. Each mode is sorted into one use, and the frequencies
 * that count as vibrations go to thermochemistry_of with the mass, moments and request. Input
 * without usable axes returns before the rotor is decided.
 */
#include "analysis/gas_thermochemistry.h"

#include "analysis/masses.h"
#include "analysis/rigid_motions.h"

#include <cmath>

namespace {

// Two moments count as equal, and the smallest of a linear molecule as zero,
// within this fraction of the largest moment.
constexpr double moment_tolerance = 1e-4;

// The point group has the first word and the moments settle what it leaves open, so a geometry
// slightly off its symmetry still gets the rotor that the symmetry implies.
rotor_kind rotor_of(const principal_inertia& inertia, const point_group& group) {
  using k = point_group_kind;
  switch (group.kind) {
  case k::atom:
    return rotor_kind::atom;
  case k::Cinfv:
  case k::Dinfh:
    return rotor_kind::linear;
  case k::T:
  case k::Td:
  case k::Th:
  case k::O:
  case k::Oh:
  case k::I:
  case k::Ih:
    return rotor_kind::spherical_top;
  default:
    break;
  }
  rotor_kind by_moments = rotor_kind_of(inertia, moment_tolerance);
  // An axis of order 3 or more, or an improper axis of order 4 or more (D2d,
  // S4), makes two moments equal whatever the tolerance; which two tells a
  // prolate top from an oblate one.
  bool symmetric_axis = group.n >= 3 || group.kind == k::Dnd || group.kind == k::S2n;
  if (symmetric_axis && (by_moments == rotor_kind::asymmetric_top ||
                         by_moments == rotor_kind::linear || by_moments == rotor_kind::atom)) {
    const double* m = inertia.moments;
    // The closer pair is taken as the equal one: moments 10, 10.5 and 20 have gaps of 0.5 and 9.5,
    // so the two small ones pair up and the top is oblate; 10, 19.5 and 20 make a prolate one.
    return m[1] - m[0] < m[2] - m[1] ? rotor_kind::oblate_top : rotor_kind::prolate_top;
  }
  if (by_moments == rotor_kind::linear || by_moments == rotor_kind::atom)
    return rotor_kind::asymmetric_top; // not on a line within the tolerance
  return by_moments;
}

} // namespace

int32_t fixed_atom_count(const std::vector<double>& displacements, size_t atoms) {
  // Without this test a molecule with no modes would have all its atoms counted as fixed, since
  // nothing moves them.
  if (atoms == 0 || displacements.size() < 3 * atoms)
    return 0;
  size_t modes = displacements.size() / (3 * atoms);
  int32_t count = 0;
  for (size_t i = 0; i < atoms; ++i) {
    bool moves = false;
    for (size_t k = 0; k < modes && !moves; ++k)
      for (int c = 0; c < 3; ++c)
        if (displacements[3 * atoms * k + 3 * i + c] != 0)
          moves = true;
    if (!moves)
      ++count;
  }
  return count;
}

gas_thermochemistry gas_thermochemistry_of(const std::vector<double>& positions,
                                           const std::vector<int32_t>& atomic_numbers,
                                           const std::vector<double>& frequencies,
                                           const std::vector<double>& displacements,
                                           const thermochemistry_request& request) {
  gas_thermochemistry out;
  size_t atoms = atomic_numbers.size();
  for (int32_t z : atomic_numbers) {
    out.masses.push_back(isotope_mass(z));
    out.molecular_mass += out.masses.back();
  }
  out.inertia = inertia_of(positions, out.masses);
  out.group = find_point_group(positions, atomic_numbers, out.masses, request.tolerance);
  bool finite = true;
  for (double v : positions)
    finite = finite && std::isfinite(v);
  // Written as a negation so that a mass sum that is not a number is caught too. The masses,
  // inertia and group are already set here; the mode lists, counts and result keep their defaults.
  if (!finite || !(out.molecular_mass > 0) ||
      (atoms > 1 && out.group.kind == point_group_kind::atom)) {
    out.degenerate = true;
    return out;
  }
  out.rotor = rotor_of(out.inertia, out.group);
  out.symmetry_number =
      request.symmetry_number > 0 ? request.symmetry_number : rotational_symmetry_number(out.group);
  rotational_temperatures(out.inertia.moments, out.rotational_temperatures);
  rotational_constants(out.inertia.moments, out.rotational_constants);

  std::vector<bool> rigid;
  // When the sizes disagree or the request is for a solid, rigid stays empty, and the bounds test
  // in the loop below then leaves each mode to be judged by its frequency alone.
  if (!request.solid && atoms > 0 && displacements.size() == 3 * atoms * frequencies.size())
    rigid = rigid_modes(positions, out.masses, displacements);
  for (size_t k = 0; k < frequencies.size(); ++k) {
    double nu = frequencies[k];
    mode_use use = mode_use::vibration;
    // The shape is tested before the sign: a translation that comes out at -12 cm^-1 is a rigid
    // motion and must not count as imaginary.
    if (k < rigid.size() && rigid[k])
      use = mode_use::rigid_motion;
    else if (nu < 0)
      use = mode_use::imaginary;
    else if (!(nu > 0) || !std::isfinite(nu))
      use = mode_use::zero_frequency; // nor an infinity, nor what is not a number
    // uses keeps one entry a frequency, while vibrations holds just those kept, so their indices
    // differ: -50, 0 and 1200 with no rigid motion give three uses but the single vibration 1200.
    out.uses.push_back(use);
    switch (use) {
    case mode_use::vibration:
      out.vibrations.push_back(nu);
      break;
    case mode_use::imaginary:
      ++out.imaginary_count;
      break;
    case mode_use::rigid_motion:
      ++out.rigid_motion_count;
      break;
    case mode_use::zero_frequency:
      ++out.zero_frequency_count;
      break;
    }
  }
  out.fixed_atom_count = fixed_atom_count(displacements, atoms);

  thermochemistry_input in;
  in.temperature = request.temperature;
  in.pressure = request.pressure;
  in.mass = out.molecular_mass;
  in.rotor = out.rotor;
  for (int k = 0; k < 3; ++k)
    in.moments[k] = out.inertia.moments[k];
  in.symmetry_number = out.symmetry_number;
  in.multiplicity = request.multiplicity;
  in.frequencies = out.vibrations;
  in.vibrations_only = request.solid;
  out.result = thermochemistry_of(in);
  return out;
}
