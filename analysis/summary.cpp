/*
 * Turns a computed gas_thermochemistry into the values and units in which it is reported. Nothing
 * is computed anew from the geometry: fields are copied, converted to other units or named from
 * the point group. g must come from the same atomic numbers and request that are passed here,
 * since both are read side by side.
 */
#include "analysis/summary.h"

#include "analysis/constants.h"
#include "analysis/masses.h"

namespace {

thermal_row row_of(const thermal_part& p) {
  return {kcal_per_mol(p.energy), cal_per_mol_kelvin(p.heat_capacity),
          cal_per_mol_kelvin(p.entropy)};
}

} // namespace

thermochemistry_summary summarise(const gas_thermochemistry& g,
                                  const std::vector<int32_t>& atomic_numbers,
                                  const thermochemistry_request& request, bool has_energy,
                                  double energy) {
  thermochemistry_summary s;
  s.temperature = request.temperature;
  s.pressure = request.pressure;
  s.atomic_numbers = atomic_numbers;
  // In the order of atomic_numbers, so that each mass number lines up with its entry in masses.
  for (int32_t z : atomic_numbers)
    s.mass_numbers.push_back(default_isotope(z).mass_number);
  s.masses = g.masses;
  s.molecular_mass = g.molecular_mass;

  s.point_group = point_group_name(g.group);
  s.operation_count = operation_count(g.group);
  point_group abelian = largest_abelian_subgroup(g.group);
  s.abelian_subgroup = point_group_name(abelian);
  s.abelian_operation_count = operation_count(abelian);

  // A single atom has no rotation to report. The moments and constants below are copied either
  // way, so a reader has to check this flag first.
  s.has_rotor = !request.solid && g.rotor != rotor_kind::atom;
  s.rotor = g.rotor;
  // From u Angstrom^2 to u bohr^2: the factor is about 3.571, so a moment of 10 becomes 35.71.
  const double per_bohr2 = 1 / (constants::bohr_in_angstrom * constants::bohr_in_angstrom);
  for (int k = 0; k < 3; ++k) {
    s.moments[k] = g.inertia.moments[k] * per_bohr2;
    for (int i = 0; i < 3; ++i)
      s.axes[k][i] = g.inertia.axes[k][i];
    s.rotational_temperatures[k] = g.rotational_temperatures[k];
    s.rotational_constants[k] = g.rotational_constants[k];
  }
  s.symmetry_number = g.symmetry_number;

  s.imaginary_count = g.imaginary_count;
  s.zero_point_energy = g.result.zero_point_energy;
  s.zero_point_energy_kcal = kcal_per_mol(g.result.zero_point_energy);
  // Covers the modes kept as vibrations, so the list can be shorter than that of the file's modes.
  for (double nu : g.vibrations)
    s.vibrational_temperatures.push_back(vibrational_temperature(nu));

  const thermochemistry& t = g.result;
  s.zero_point_correction = hartree_per_particle(t.zero_point_energy);
  s.thermal_energy_correction = hartree_per_particle(t.thermal_energy);
  s.enthalpy_correction = hartree_per_particle(t.enthalpy);
  s.gibbs_correction = hartree_per_particle(t.gibbs_energy);
  s.has_electronic_energy = has_energy;
  // Zero leaves sums with the corrections unchanged; has_electronic_energy tells it from a real
  // energy of 0.
  s.electronic_energy = has_energy ? energy : 0;

  s.total = row_of(t.total);
  s.electronic = row_of(t.electronic);
  s.translational = row_of(t.translational);
  s.rotational = row_of(t.rotational);
  s.vibrational = row_of(t.vibrational);
  return s;
}
