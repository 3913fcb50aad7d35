// What the normal modes imply: each mode's reduced mass and force constant,
// and whether a file's vectors are Cartesian displacements or mass-weighted
// ones.
#pragma once

#include "model/model.h"

#include <cstdint>
#include <vector>

// Two modes count as orthogonal under a metric when the cosine between them
// is at most this in size: vectors written with two decimals (as many
// writers copy them from a Gaussian log) stay well within it.
constexpr double orthogonal_within = 0.05;
// And clearly not orthogonal when some pair's cosine is above this.
constexpr double clearly_not_above = 0.2;
// At most this many products of two values go into the comparison under
// each metric, so that a file of many atoms and modes is compared on its
// first modes (some hundreds) in a moment.
constexpr int64_t comparison_budget = 10000000;

// The mass of each atom: that of the most abundant isotope of its element;
// 0 for an atomic number that is no element.
std::vector<double> atom_masses(const std::vector<int32_t>& atomic_numbers);
// The reduced mass in amu of one mode's 3 x atoms displacements x:
// sum(m x^2) / sum(x^2), which does not depend on how the vector is
// scaled; 0 for a vector of zeros.
double reduced_mass(const double* x, const std::vector<double>& masses);
// k = 4 pi^2 c^2 nu^2 mu in mDyne/A, for nu in cm^-1 and mu in amu. For an
// imaginary mode (a negative nu), the force constant of its real frequency,
// as Gaussian prints it.
double force_constant(double frequency, double reduced_mass);
// The largest size of the cosine between two of the modes at positions
// (from 0) in displacements (3 x atoms values a mode), with the atoms'
// masses as the metric or without.
double largest_overlap(const std::vector<double>& displacements,
                       const std::vector<int32_t>& positions, const std::vector<double>& masses,
                       bool mass_metric);
// Which kind of vectors the modes at positions are (fewer than two, or an
// atom without mass: not_examined).
mode_vectors classify_vectors(const std::vector<double>& displacements,
                              const std::vector<int32_t>& positions,
                              const std::vector<double>& masses);
// A mass-weighted vector L as the Cartesian displacements x = L / sqrt(m),
// scaled to length 1 as Gaussian writes them.
void to_cartesian(double* x, const std::vector<double>& masses);
// With --compat: the modes' vectors classified (and converted when they are
// plainly mass-weighted), the reduced masses computed where the file gives
// none, and the force constants of every mode.
void imply_from_modes(model& m);
