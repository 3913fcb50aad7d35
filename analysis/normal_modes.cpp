/*
 * Tells which kind of vectors a model's modes hold and derives the mode properties from them.
 * Normal modes are orthogonal with the masses as the metric when written as Cartesian
 * displacements, and without it when mass-weighted, so classify_vectors compares the largest
 * overlap under both. imply_from_modes runs the steps in order: classify, convert if needed, then
 * reduced masses and force constants, each step using what the one before left in the model.
 */
#include "analysis/normal_modes.h"

#include "analysis/constants.h"
#include "analysis/masses.h"

#include <cmath>

namespace {

// The scalar product of two modes' vectors, with the masses as the metric or
// without.
double product(const double* a, const double* b, const std::vector<double>& masses,
               bool mass_metric) {
  double s = 0;
  // Three components share one atom's mass, hence masses[j / 3].
  for (size_t j = 0; j < 3 * masses.size(); ++j)
    s += (mass_metric ? masses[j / 3] : 1.0) * a[j] * b[j];
  return s;
}

// The positions of the modes worth comparing: frequency not zero (the modes
// that are written) and a vector that is not all zeros.
std::vector<int32_t> comparable_modes(const model& m) {
  // A vector of zeros has no direction, and its cosine with another would be 0 / 0, which
  // largest_overlap counts as a full overlap.
  std::vector<int32_t> sel;
  size_t per = 3 * static_cast<size_t>(m.atom_count);
  for (size_t p = 0; p < m.frequencies.size(); ++p) {
    if (m.frequencies[p] == 0.0)
      continue;
    const double* x = m.displacements.data() + per * p;
    bool moves = false;
    for (size_t j = 0; j < per && !moves; ++j)
      moves = x[j] != 0.0;
    if (moves)
      sel.push_back(static_cast<int32_t>(p));
  }
  return sel;
}

} // namespace

std::vector<double> atom_masses(const std::vector<int32_t>& atomic_numbers) {
  std::vector<double> masses;
  masses.reserve(atomic_numbers.size());
  for (int32_t z : atomic_numbers)
    masses.push_back(isotope_mass(z));
  return masses;
}

double reduced_mass(const double* x, const std::vector<double>& masses) {
  double weighted = 0, plain = 0;
  for (size_t j = 0; j < 3 * masses.size(); ++j) {
    weighted += masses[j / 3] * x[j] * x[j];
    plain += x[j] * x[j];
  }
  // A mode with 0.8 on an atom of mass 1 and 0.6 on one of mass 16 gives (0.64 + 5.76) / 1 = 6.4.
  return plain > 0 ? weighted / plain : 0.0;
}

double force_constant(double frequency, double reduced_mass) {
  // For a reduced mass of 1 amu at 1000 cm^-1 this is about 0.589 mDyne/A. Squaring drops the sign
  // of an imaginary mode's frequency.
  return constants::force_constant_factor * reduced_mass * frequency * frequency;
}

double largest_overlap(const std::vector<double>& displacements,
                       const std::vector<int32_t>& positions, const std::vector<double>& masses,
                       bool mass_metric) {
  size_t per = 3 * masses.size();
  // Indexed like positions, not by mode number; computed once here so that the pair loop need not
  // repeat them.
  std::vector<double> norms;
  for (int32_t p : positions) {
    const double* a = displacements.data() + per * static_cast<size_t>(p);
    norms.push_back(std::sqrt(product(a, a, masses, mass_metric)));
  }
  double largest = 0;
  for (size_t i = 0; i < positions.size(); ++i)
    for (size_t k = i + 1; k < positions.size(); ++k) {
      const double* a = displacements.data() + per * static_cast<size_t>(positions[i]);
      const double* b = displacements.data() + per * static_cast<size_t>(positions[k]);
      double c = std::fabs(product(a, b, masses, mass_metric)) / (norms[i] * norms[k]);
      if (!(c <= largest)) // a value that is not a number: not orthogonal
        largest = std::isnan(c) ? 1.0 : c;
    }
  return largest;
}

mode_vectors classify_vectors(const std::vector<double>& displacements,
                              const std::vector<int32_t>& positions,
                              const std::vector<double>& masses) {
  for (double mass : masses)
    if (!(mass > 0))
      return mode_vectors::not_examined;
  // Each pair costs 3 x atoms products under each metric.
  int64_t per = 3 * static_cast<int64_t>(masses.size());
  // There are about most^2 / 2 pairs, hence the factor 2 on the budget. With 100 atoms, per is 300
  // and the loop stops at 258 modes: 258^2 * 300 is 19969200, while 259 would pass 20000000. It
  // never goes below two modes, the fewest that make a pair.
  size_t most = positions.size();
  while (most > 2 &&
         static_cast<int64_t>(most) * static_cast<int64_t>(most) * per > 2 * comparison_budget)
    --most;
  if (most < 2)
    return mode_vectors::not_examined;
  std::vector<int32_t> first(positions.begin(), positions.begin() + static_cast<long>(most));
  double with_masses = largest_overlap(displacements, first, masses, true);
  double without = largest_overlap(displacements, first, masses, false);
  bool cartesian = with_masses <= orthogonal_within;
  bool weighted = without <= orthogonal_within;
  // A verdict needs one metric to fit and the other to fail clearly. Overlaps of 0.01 with masses
  // and 0.35 without mean Cartesian; 0.01 and 0.1 stay undecided, as do atoms of equal mass, where
  // both metrics give the same cosines.
  if (cartesian && without > clearly_not_above)
    return mode_vectors::cartesian;
  if (weighted && with_masses > clearly_not_above)
    return mode_vectors::mass_weighted;
  if (!cartesian && !weighted)
    return mode_vectors::neither;
  return mode_vectors::undecided;
}

// Works in place, so a second call would divide by the masses again. Needs masses above zero.
// Components 0.6 on mass 1 and 0.8 on mass 16 become 0.6 and 0.2, then about 0.949 and 0.316 at
// length 1.
void to_cartesian(double* x, const std::vector<double>& masses) {
  double length = 0;
  for (size_t j = 0; j < 3 * masses.size(); ++j) {
    x[j] /= std::sqrt(masses[j / 3]);
    length += x[j] * x[j];
  }
  length = std::sqrt(length);
  if (length > 0)
    for (size_t j = 0; j < 3 * masses.size(); ++j)
      x[j] /= length;
}

void imply_from_modes(model& m) {
  std::vector<double> masses = atom_masses(m.atomic_numbers);
  size_t per = 3 * static_cast<size_t>(m.atom_count);
  m.vectors = classify_vectors(m.displacements, comparable_modes(m), masses);
  // The verdict rests on the modes compared, but the conversion covers all of them. It must
  // precede the reduced masses, whose formula expects Cartesian displacements. classify_vectors
  // gives this verdict only when each mass is above zero, so the division is defined.
  if (m.vectors == mode_vectors::mass_weighted)
    for (size_t p = 0; p < m.frequencies.size(); ++p)
      to_cartesian(m.displacements.data() + per * p, masses);
  if (m.reduced_masses.empty()) {
    m.reduced_masses_from_modes = true;
    m.reduced_masses.resize(m.frequencies.size());
    for (size_t p = 0; p < m.frequencies.size(); ++p)
      m.reduced_masses[p] = reduced_mass(m.displacements.data() + per * p, masses);
  }
  m.force_constants.resize(m.frequencies.size());
  // Reduced masses that were already present are used as they are, and must hold one value for
  // each frequency.
  for (size_t p = 0; p < m.frequencies.size(); ++p)
    m.force_constants[p] = force_constant(m.frequencies[p], m.reduced_masses[p]);
}
