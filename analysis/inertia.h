// The centre of mass, the inertia tensor and its principal moments and axes,
// and the kind of rigid rotor they make.
#pragma once

#include "model/thermochemistry.h"

#include <vector>

// A symmetric 3x3 matrix diagonalised: values ascending, vectors[k] the unit
// eigenvector of values[k].
struct eigen_system {
  double values[3] = {0, 0, 0};
  double vectors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// The eigenvalues and eigenvectors of the symmetric matrix a (only a[i][j]
// with i <= j is read), by cyclic Jacobi rotations to full double precision.
eigen_system symmetric_eigen(const double a[3][3]);

// positions: x, y, z of each atom (3 values an atom, in Angstrom); masses:
// one value an atom (u).
struct principal_inertia {
  double total_mass = 0;                                 // u
  double center[3] = {0, 0, 0};                          // the centre of mass, Angstrom
  double moments[3] = {0, 0, 0};                         // ascending, u Angstrom^2
  double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // axes[k]: axis of moments[k]
};

principal_inertia inertia_of(const std::vector<double>& positions,
                             const std::vector<double>& masses);

// The kind of rotor from the moments: a moment counts as zero, and two as
// equal, within relative_tolerance of the largest moment. No atoms, or all
// of them on one point, is an atom.
rotor_kind rotor_kind_of(const principal_inertia& inertia, double relative_tolerance);
