/*
 * Evaluates closed-form partition functions, one for each kind of motion, and turns each into a
 * molar energy, heat capacity and entropy. The driver at the end converts moments to rotational
 * temperatures before it evaluates the rotor, sums the four parts, then derives the enthalpy from
 * the total energy and the Gibbs energy from that enthalpy. Inputs in u, atm and cm^-1 are
 * converted where they are used, and no state is kept between calls.
 */
#include "analysis/thermochemistry.h"

#include "analysis/constants.h"

#include <cmath>

using namespace constants;

namespace {

// h^2 / (8 pi^2 k) in K u Angstrom^2: theta = this / I.
constexpr double moment_in_kelvin =
    planck * planck / (8 * pi * pi * boltzmann * atomic_mass_unit * angstrom * angstrom);
// h / (8 pi^2) in GHz u Angstrom^2.
constexpr double moment_in_ghz =
    planck / (8 * pi * pi * atomic_mass_unit * angstrom * angstrom) / 1e9;

} // namespace

thermal_part translational_part(double mass, double temperature, double pressure) {
  const double R = gas_constant, T = temperature;
  double m = mass * atomic_mass_unit;
  double lambda_factor = 2 * pi * m * boltzmann * T / (planck * planck);
  // k T / P is the volume per particle, so q comes out dimensionless, as the logarithm below
  // needs.
  double q = std::pow(lambda_factor, 1.5) * boltzmann * T / (pressure * atmosphere);
  thermal_part out;
  out.energy = 1.5 * R * T;
  out.heat_capacity = 1.5 * R;
  // Of the 2.5, 1.5 is E / RT and 1 comes from the particles being indistinguishable (Stirling's
  // ln N!).
  out.entropy = R * (std::log(q) + 2.5);
  return out;
}

void rotational_temperatures(const double moments[3], double theta[3]) {
  for (int k = 0; k < 3; ++k)
    theta[k] = moments[k] > 0 ? moment_in_kelvin / moments[k] : 0;
}

void rotational_constants(const double moments[3], double ghz[3]) {
  for (int k = 0; k < 3; ++k)
    ghz[k] = moments[k] > 0 ? moment_in_ghz / moments[k] : 0;
}

thermal_part rotational_part(rotor_kind kind, const double theta[3], int32_t symmetry_number,
                             double temperature) {
  const double R = gas_constant, T = temperature;
  const double sigma = symmetry_number;
  thermal_part out;
  if (kind == rotor_kind::atom)
    return out;
  if (kind == rotor_kind::linear) {
    // The two equal moments give the smaller temperatures; the zero moment
    // gives none (0 here).
    double t = theta[1] > 0 ? theta[1] : theta[2];
    // Sigma only scales q: a value of 2 halves it and lowers the entropy by R ln 2, leaving energy
    // and heat capacity alone.
    double q = T / (sigma * t);
    out.energy = R * T;
    out.heat_capacity = R;
    out.entropy = R * (std::log(q) + 1);
    return out;
  }
  // All three temperatures must be positive here; a linear rotor, with its zero entry, has already
  // returned.
  double q = std::sqrt(pi) / sigma * std::sqrt(T * T * T / (theta[0] * theta[1] * theta[2]));
  out.energy = 1.5 * R * T;
  out.heat_capacity = 1.5 * R;
  out.entropy = R * (std::log(q) + 1.5);
  return out;
}

double vibrational_temperature(double frequency) { return frequency * wavenumber_in_kelvin; }

double zero_point_energy(const std::vector<double>& frequencies) {
  double sum = 0;
  for (double nu : frequencies)
    sum += vibrational_temperature(nu) / 2;
  return gas_constant * sum;
}

thermal_part vibrational_part(const std::vector<double>& frequencies, double temperature) {
  const double R = gas_constant, T = temperature;
  thermal_part out;
  for (double nu : frequencies) {
    double theta = vibrational_temperature(nu);
    double u = theta / T;
    double em1 = std::expm1(u); // e^u - 1, exact for small u
    out.energy += R * theta * (0.5 + 1 / em1);
    out.heat_capacity += R * u * u * (em1 + 1) / (em1 * em1);
    // -expm1(-u) is 1 - e^-u without cancellation at small u. The mode must have u > 0, since zero
    // would divide by zero and take the log of zero.
    out.entropy += R * (u / em1 - std::log(-std::expm1(-u)));
  }
  return out;
}

thermal_part electronic_part(int32_t multiplicity) {
  thermal_part out;
  // A singlet adds nothing; a doublet adds R ln 2, about 5.76 J/(mol K).
  out.entropy = gas_constant * std::log(static_cast<double>(multiplicity));
  return out;
}

thermochemistry thermochemistry_of(const thermochemistry_input& in) {
  thermochemistry out;
  const double T = in.temperature;
  // When skipped, these parts keep their zero defaults, so the sum below needs no special case.
  if (!in.vibrations_only) {
    out.translational = translational_part(in.mass, T, in.pressure);
    double theta[3];
    rotational_temperatures(in.moments, theta);
    out.rotational = rotational_part(in.rotor, theta, in.symmetry_number, T);
    out.electronic = electronic_part(in.multiplicity);
  }
  out.vibrational = vibrational_part(in.frequencies, T);
  // Reported separately but not added to the total, whose vibrational energy already holds it
  // through the 0.5 term.
  out.zero_point_energy = zero_point_energy(in.frequencies);
  for (const thermal_part* p :
       {&out.translational, &out.rotational, &out.vibrational, &out.electronic}) {
    out.total.energy += p->energy;
    out.total.heat_capacity += p->heat_capacity;
    out.total.entropy += p->entropy;
  }
  out.thermal_energy = out.total.energy;
  // RT is the PV term of an ideal gas.
  out.enthalpy = out.thermal_energy + (in.vibrations_only ? 0 : gas_constant * T);
  out.gibbs_energy = out.enthalpy - T * out.total.entropy;
  return out;
}

// The divisor is the J/mol equal to one Hartree per particle.
double hartree_per_particle(double joule_per_mol) { return joule_per_mol / hartree_per_mol; }
double kcal_per_mol(double joule_per_mol) { return joule_per_mol / (1000 * calorie); }
double cal_per_mol_kelvin(double joule_per_mol_kelvin) { return joule_per_mol_kelvin / calorie; }
