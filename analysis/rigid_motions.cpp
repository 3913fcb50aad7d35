#include "analysis/rigid_motions.h"

#include "analysis/inertia.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The orthonormal basis, in the mass metric, of the rigid motions of the
// molecule: Gram-Schmidt over the three translations and the three
// rotations e x (r - centre); a rotation that adds nothing (about the axis
// of a linear molecule, or all three for one atom) is dropped.
std::vector<std::vector<double>> rigid_basis(const std::vector<double>& positions,
                                             const std::vector<double>& masses) {
  size_t atoms = masses.size();
  principal_inertia inertia = inertia_of(positions, masses);
  std::vector<std::vector<double>> raw;
  for (int a = 0; a < 3; ++a) {
    std::vector<double> t(3 * atoms, 0.0);
    for (size_t i = 0; i < atoms; ++i)
      t[3 * i + a] = 1;
    raw.push_back(t);
  }
  for (int a = 0; a < 3; ++a) {
    std::vector<double> r(3 * atoms, 0.0);
    for (size_t i = 0; i < atoms; ++i) {
      double d[3];
      for (int k = 0; k < 3; ++k)
        d[k] = positions[3 * i + k] - inertia.center[k];
      double e[3] = {0, 0, 0};
      e[a] = 1;
      r[3 * i + 0] = e[1] * d[2] - e[2] * d[1];
      r[3 * i + 1] = e[2] * d[0] - e[0] * d[2];
      r[3 * i + 2] = e[0] * d[1] - e[1] * d[0];
    }
    raw.push_back(r);
  }
  auto inner = [&](const std::vector<double>& x, const std::vector<double>& y) {
    double s = 0;
    for (size_t i = 0; i < atoms; ++i)
      for (int k = 0; k < 3; ++k)
        s += masses[i] * x[3 * i + k] * y[3 * i + k];
    return s;
  };
  std::vector<std::vector<double>> basis;
  for (std::vector<double>& v : raw) {
    double before = std::sqrt(inner(v, v));
    for (const std::vector<double>& b : basis) {
      double c = inner(v, b);
      for (size_t i = 0; i < v.size(); ++i)
        v[i] -= c * b[i];
    }
    double after = std::sqrt(inner(v, v));
    // Dependent on those before (relative to its own length), or nothing.
    if (!(before > 0) || after <= 1e-6 * before)
      continue;
    for (double& x : v)
      x /= after;
    basis.push_back(v);
  }
  return basis;
}

} // namespace

std::vector<double> rigid_fractions(const std::vector<double>& positions,
                                    const std::vector<double>& masses,
                                    const std::vector<double>& displacements) {
  size_t size = 3 * masses.size();
  std::vector<double> out;
  if (size == 0)
    return out;
  std::vector<std::vector<double>> basis = rigid_basis(positions, masses);
  size_t modes = displacements.size() / size;
  for (size_t k = 0; k < modes; ++k) {
    const double* x = displacements.data() + k * size;
    double length = 0;
    for (size_t i = 0; i < size; ++i)
      length += masses[i / 3] * x[i] * x[i];
    double projected = 0;
    for (const std::vector<double>& b : basis) {
      double c = 0;
      for (size_t i = 0; i < size; ++i)
        c += masses[i / 3] * x[i] * b[i];
      projected += c * c;
    }
    double fraction = length > 0 ? projected / length : 0.0;
    out.push_back(std::isfinite(fraction) ? fraction : 0.0); // a value that is not a number: none
  }
  return out;
}

// A rigid motion lies almost wholly in their space: at a point that is not
// stationary it mixes a little with the vibrations, but a vibration whose
// vectors are rounded or made up by hand may have half its length there.
constexpr double rigid_threshold = 0.9;

std::vector<bool> rigid_modes(const std::vector<double>& positions,
                              const std::vector<double>& masses,
                              const std::vector<double>& displacements) {
  std::vector<double> fraction = rigid_fractions(positions, masses, displacements);
  std::vector<bool> out(fraction.size(), false);
  size_t room = masses.empty() ? 0 : rigid_basis(positions, masses).size();
  std::vector<size_t> order(fraction.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return fraction[a] > fraction[b]; });
  for (size_t i = 0; i < order.size() && i < room; ++i)
    if (fraction[order[i]] > rigid_threshold)
      out[order[i]] = true;
  return out;
}
