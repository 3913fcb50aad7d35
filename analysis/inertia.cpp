/*
 * Finds the principal axes of a molecule and names the rotor they make. inertia_of sums the masses
 * to the centre, builds the tensor about it and hands that to symmetric_eigen, which returns the
 * eigenvalues in ascending order. rotor_kind_of relies on that order: it reads the last moment as
 * the largest and compares neighbours only.
 */
#include "analysis/inertia.h"

#include <algorithm>
#include <cmath>
#include <utility>

eigen_system symmetric_eigen(const double a[3][3]) {
  double m[3][3];
  // The upper triangle is mirrored into a full working copy, because the rotations below update
  // whole rows and columns.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = i <= j ? a[i][j] : a[j][i];
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // columns: the eigenvectors
  // Cyclic Jacobi: each rotation zeroes one off-diagonal element; a 3x3
  // matrix converges quadratically within a handful of sweeps.
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = std::fabs(m[0][1]) + std::fabs(m[0][2]) + std::fabs(m[1][2]);
    double scale = std::fabs(m[0][0]) + std::fabs(m[1][1]) + std::fabs(m[2][2]);
    // The sum of the off-diagonal elements is judged against the diagonal, so the test does not
    // depend on the units; the absolute limit serves a matrix whose diagonal is zero.
    if (off == 0 || off <= 1e-300 || off < scale * 1e-17)
      break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        // An element already zero needs no rotation, and would be a division by zero in theta.
        if (m[p][q] == 0)
          continue;
        double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
        // The smaller root for the tangent, at most 1 in size, keeps the rotation within 45
        // degrees. With equal diagonal elements theta is 0, so t is 1 and c and s are both about
        // 0.707.
        double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1);
        double s = t * c;
        for (int k = 0; k < 3; ++k) { // m = m J
          double mkp = m[k][p], mkq = m[k][q];
          m[k][p] = c * mkp - s * mkq;
          m[k][q] = s * mkp + c * mkq;
        }
        for (int k = 0; k < 3; ++k) { // m = J^T m
          double mpk = m[p][k], mqk = m[q][k];
          m[p][k] = c * mpk - s * mqk;
          m[q][k] = s * mpk + c * mqk;
        }
        // Set outright, since rounding would leave a small remainder that the next sweep would
        // work on.
        m[p][q] = m[q][p] = 0;
        for (int k = 0; k < 3; ++k) {
          double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int order[3] = {0, 1, 2};
  // Only the indices are sorted, so that each value and its column of v are picked by the same
  // index.
  std::sort(order, order + 3, [&](int x, int y) { return m[x][x] < m[y][y]; });
  eigen_system out;
  for (int k = 0; k < 3; ++k) {
    out.values[k] = m[order[k]][order[k]];
    for (int i = 0; i < 3; ++i)
      out.vectors[k][i] = v[i][order[k]];
  }
  return out;
}

principal_inertia inertia_of(const std::vector<double>& positions,
                             const std::vector<double>& masses) {
  principal_inertia out;
  size_t atoms = masses.size();
  for (size_t i = 0; i < atoms; ++i) {
    out.total_mass += masses[i];
    for (int k = 0; k < 3; ++k)
      out.center[k] += masses[i] * positions[3 * i + k];
  }
  // Nothing to divide by: the moments stay zero, which rotor_kind_of reports as an atom.
  if (out.total_mass <= 0)
    return out;
  for (double& c : out.center)
    c /= out.total_mass;
  double tensor[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (size_t i = 0; i < atoms; ++i) {
    double r[3];
    for (int k = 0; k < 3; ++k)
      r[k] = positions[3 * i + k] - out.center[k];
    double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        tensor[j][k] += masses[i] * ((j == k ? r2 : 0) - r[j] * r[k]);
  }
  eigen_system e = symmetric_eigen(tensor);
  for (int k = 0; k < 3; ++k) {
    out.moments[k] = std::max(e.values[k], 0.0); // rounding can leave a zero moment at -1e-30
    for (int i = 0; i < 3; ++i)
      out.axes[k][i] = e.vectors[k][i];
  }
  return out;
}

rotor_kind rotor_kind_of(const principal_inertia& inertia, double relative_tolerance) {
  const double* m = inertia.moments;
  double largest = m[2];
  if (!(largest > 0))
    return rotor_kind::atom;
  double tol = relative_tolerance * largest;
  // Has to come before the pair tests: moments 0, 30, 30 would otherwise pass as a prolate top.
  if (m[0] <= tol)
    return rotor_kind::linear;
  bool low_pair = m[1] - m[0] <= tol;
  bool high_pair = m[2] - m[1] <= tol;
  if (low_pair && high_pair)
    return rotor_kind::spherical_top;
  if (high_pair)
    return rotor_kind::prolate_top; // one small moment about the unique axis
  if (low_pair)
    return rotor_kind::oblate_top;
  return rotor_kind::asymmetric_top;
}
