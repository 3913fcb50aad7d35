#include "analysis/symmetry.h"

#include "analysis/constants.h"
#include "analysis/inertia.h"

#include <algorithm>
#include <cmath>

namespace {

struct vec3 {
  double x = 0, y = 0, z = 0;
};

vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator*(double s, vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(vec3 a) { return std::sqrt(dot(a, a)); }

// A proper or improper rotation about a unit axis: the image of r.
// Improper: the rotation followed by the reflection in the plane normal to
// the axis (angle pi of an improper rotation is the inversion, angle 0 the
// reflection).
vec3 apply(vec3 axis, double angle, bool improper, vec3 r) {
  double c = std::cos(angle), s = std::sin(angle);
  double along = dot(axis, r);
  vec3 out = c * r + s * cross(axis, r) + ((1 - c) * along) * axis;
  if (improper)
    out = out - (2 * dot(axis, out)) * axis;
  return out;
}

// The atoms about their centre of mass, sorted by distance from it so that
// the atoms an operation may map an atom onto (the same distance) are found
// by bisection.
struct frame {
  std::vector<vec3> r;
  std::vector<int32_t> z;
  std::vector<double> radius;
  double tolerance = 0;
};

frame centred(const std::vector<double>& positions, const std::vector<int32_t>& numbers,
              const std::vector<double>& masses, double tolerance) {
  principal_inertia inertia = inertia_of(positions, masses);
  size_t n = numbers.size();
  std::vector<size_t> order(n);
  std::vector<double> radius(n);
  std::vector<vec3> r(n);
  for (size_t i = 0; i < n; ++i) {
    r[i] = {positions[3 * i] - inertia.center[0], positions[3 * i + 1] - inertia.center[1],
            positions[3 * i + 2] - inertia.center[2]};
    radius[i] = norm(r[i]);
    order[i] = i;
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return radius[a] < radius[b]; });
  frame f;
  f.tolerance = tolerance;
  for (size_t i : order) {
    f.r.push_back(r[i]);
    f.z.push_back(numbers[i]);
    f.radius.push_back(radius[i]);
  }
  return f;
}

// Whether the operation takes every atom to within the tolerance of an atom
// of the same element.
bool is_symmetry(const frame& f, vec3 axis, double angle, bool improper) {
  const double tol = f.tolerance;
  for (size_t i = 0; i < f.r.size(); ++i) {
    vec3 image = apply(axis, angle, improper, f.r[i]);
    auto first = std::lower_bound(f.radius.begin(), f.radius.end(), f.radius[i] - tol);
    bool found = false;
    for (size_t j = static_cast<size_t>(first - f.radius.begin());
         j < f.r.size() && f.radius[j] <= f.radius[i] + tol; ++j) {
      if (f.z[j] == f.z[i] && norm(image - f.r[j]) <= tol) {
        found = true;
        break;
      }
    }
    if (!found)
      return false;
  }
  return true;
}

bool has_rotation(const frame& f, vec3 axis, int n) {
  return is_symmetry(f, axis, 2 * constants::pi / n, false);
}
bool has_improper(const frame& f, vec3 axis, int n) {
  return is_symmetry(f, axis, 2 * constants::pi / n, true);
}
bool has_mirror(const frame& f, vec3 normal) { return is_symmetry(f, normal, 0, true); }
bool has_inversion(const frame& f) { return is_symmetry(f, {0, 0, 1}, constants::pi, true); }

// Adds the unit vector along v unless it is too short to have a direction
// or parallel (or antiparallel) to one already there.
void add_direction(std::vector<vec3>& list, vec3 v) {
  double length = norm(v);
  if (length < 1e-6)
    return;
  vec3 u = (1 / length) * v;
  for (const vec3& w : list)
    if (std::fabs(dot(u, w)) > 1 - 1e-8)
      return;
  list.push_back(u);
}

// The sets of atoms that every symmetry operation must permute among
// themselves: the same element at the same distance from the centre (the
// atoms at the centre itself left out), smallest sets first.
std::vector<std::vector<vec3>> equivalent_sets(const frame& f) {
  std::vector<std::vector<vec3>> sets;
  size_t i = 0;
  while (i < f.r.size()) {
    size_t j = i + 1;
    while (j < f.r.size() && f.radius[j] - f.radius[j - 1] <= f.tolerance)
      ++j;
    if (f.radius[i] > f.tolerance) {
      std::vector<int32_t> elements; // within one shell, split by element
      for (size_t k = i; k < j; ++k)
        if (std::find(elements.begin(), elements.end(), f.z[k]) == elements.end())
          elements.push_back(f.z[k]);
      for (int32_t z : elements) {
        std::vector<vec3> set;
        for (size_t k = i; k < j; ++k)
          if (f.z[k] == z)
            set.push_back(f.r[k]);
        sets.push_back(set);
      }
    }
    i = j;
  }
  std::stable_sort(
      sets.begin(), sets.end(),
      [](const std::vector<vec3>& a, const std::vector<vec3>& b) { return a.size() < b.size(); });
  return sets;
}

// The directions where an axis of rotation or the normal of a mirror plane
// may lie: the principal axes of inertia, and the directions that the atoms
// of each set of equivalent atoms give, alone and in pairs (their sum, their
// difference and the normal of the plane they span with the centre). A
// twofold axis that takes one atom of a set onto another lies along their
// sum, a mirror's normal along their difference; one that keeps a whole set
// in place lies along an atom or normal to two of them. An axis of higher
// order is a principal axis, or, in the cubic groups, found through the
// atoms on it. A set on one line through the centre gives that line only,
// so sets are taken, smallest first, until two that are not have been.
std::vector<vec3> candidate_directions(const frame& f, const std::vector<double>& positions,
                                       const std::vector<double>& masses) {
  std::vector<vec3> out;
  principal_inertia inertia = inertia_of(positions, masses);
  for (const auto& a : inertia.axes)
    add_direction(out, {a[0], a[1], a[2]});
  // A large set only arises in very symmetric molecules, where its first
  // few dozen atoms already give every kind of axis.
  const size_t most = 48;
  int off_line_sets = 0;
  for (std::vector<vec3> set : equivalent_sets(f)) {
    if (set.size() > most)
      set.resize(most);
    size_t before = out.size();
    bool on_a_line = true;
    for (size_t i = 0; i < set.size(); ++i) {
      add_direction(out, set[i]);
      for (size_t j = i + 1; j < set.size(); ++j) {
        if (norm(cross(set[i], set[j])) > f.tolerance * norm(set[i]))
          on_a_line = false;
        add_direction(out, set[i] + set[j]);
        add_direction(out, set[i] - set[j]);
        add_direction(out, cross(set[i], set[j]));
      }
    }
    if (set.size() >= 2 && !on_a_line && out.size() > before && ++off_line_sets >= 2)
      break;
  }
  return out;
}

struct axis_found {
  vec3 axis;
  int n = 1;
};

constexpr int highest_order = 12; // the highest axis order looked for

bool all_on_a_line(const frame& f, vec3& direction) {
  // The atom farthest from the centre gives the line's direction.
  vec3 far = f.r.back();
  double length = norm(far);
  if (length <= f.tolerance)
    return false;
  direction = (1 / length) * far;
  for (const vec3& r : f.r) {
    vec3 off = r - dot(r, direction) * direction;
    if (norm(off) > f.tolerance)
      return false;
  }
  return true;
}

point_group cubic_group(const frame& f, const std::vector<axis_found>& axes,
                        const std::vector<vec3>& candidates) {
  int top = 0;
  for (const axis_found& a : axes)
    top = std::max(top, a.n);
  bool inversion = has_inversion(f);
  if (top % 5 == 0)
    return {inversion ? point_group_kind::Ih : point_group_kind::I, 5};
  if (top % 4 == 0)
    return {inversion ? point_group_kind::Oh : point_group_kind::O, 4};
  if (inversion)
    return {point_group_kind::Th, 3};
  for (const vec3& c : candidates)
    if (has_mirror(f, c))
      return {point_group_kind::Td, 3};
  return {point_group_kind::T, 3};
}

} // namespace

point_group find_point_group(const std::vector<double>& positions,
                             const std::vector<int32_t>& atomic_numbers,
                             const std::vector<double>& masses, double tolerance) {
  for (double v : positions)
    if (!std::isfinite(v))
      return {point_group_kind::C1, 1}; // no operation can be told to hold
  frame f = centred(positions, atomic_numbers, masses, tolerance);
  if (f.r.empty() || f.radius.back() <= tolerance)
    return {point_group_kind::atom, 1};
  vec3 line;
  if (all_on_a_line(f, line))
    return {has_inversion(f) ? point_group_kind::Dinfh : point_group_kind::Cinfv, 1};

  std::vector<vec3> candidates = candidate_directions(f, positions, masses);
  std::vector<axis_found> axes;
  for (const vec3& c : candidates) {
    int n = 1;
    for (int k = highest_order; k >= 2; --k)
      if (has_rotation(f, c, k)) {
        n = k;
        break;
      }
    if (n > 1)
      axes.push_back({c, n});
  }
  int high_axes = 0;
  for (const axis_found& a : axes)
    if (a.n >= 3)
      ++high_axes;
  if (high_axes >= 2)
    return cubic_group(f, axes, candidates);

  if (axes.empty()) {
    for (const vec3& c : candidates)
      if (has_mirror(f, c))
        return {point_group_kind::Cs, 1};
    if (has_inversion(f))
      return {point_group_kind::Ci, 1};
    return {point_group_kind::C1, 1};
  }

  // The main axis: the highest order, and among equal ones (the three C2 of
  // D2d) the one about which an improper rotation of twice its order exists.
  int n = 0;
  for (const axis_found& a : axes)
    n = std::max(n, a.n);
  vec3 main_axis;
  bool main_improper = false;
  for (const axis_found& a : axes)
    if (a.n == n) {
      bool improper = has_improper(f, a.axis, 2 * n);
      if (norm(main_axis) == 0 || (improper && !main_improper)) {
        main_axis = a.axis;
        main_improper = improper;
      }
    }

  int perpendicular_c2 = 0;
  for (const axis_found& a : axes)
    if (std::fabs(dot(a.axis, main_axis)) < 1e-3 && a.n % 2 == 0)
      ++perpendicular_c2;
  bool horizontal_mirror = has_mirror(f, main_axis);
  bool vertical_mirror = false;
  for (const vec3& c : candidates)
    if (std::fabs(dot(c, main_axis)) < 1e-3 && has_mirror(f, c)) {
      vertical_mirror = true;
      break;
    }
  if (perpendicular_c2 >= (n == 2 ? 2 : n)) {
    if (horizontal_mirror)
      return {point_group_kind::Dnh, n};
    if (vertical_mirror)
      return {point_group_kind::Dnd, n};
    return {point_group_kind::Dn, n};
  }
  if (horizontal_mirror)
    return {point_group_kind::Cnh, n};
  if (vertical_mirror)
    return {point_group_kind::Cnv, n};
  if (main_improper)
    return {point_group_kind::S2n, 2 * n};
  return {point_group_kind::Cn, n};
}

std::string point_group_name(const point_group& g) {
  std::string n = std::to_string(g.n);
  switch (g.kind) {
  case point_group_kind::C1:
    return "C1";
  case point_group_kind::Cs:
    return "CS";
  case point_group_kind::Ci:
    return "CI";
  case point_group_kind::Cn:
    return "C" + n;
  case point_group_kind::Cnv:
    return "C" + n + "V";
  case point_group_kind::Cnh:
    return "C" + n + "H";
  case point_group_kind::Dn:
    return "D" + n;
  case point_group_kind::Dnh:
    return "D" + n + "H";
  case point_group_kind::Dnd:
    return "D" + n + "D";
  case point_group_kind::S2n:
    return "S" + n;
  case point_group_kind::T:
    return "T";
  case point_group_kind::Td:
    return "TD";
  case point_group_kind::Th:
    return "TH";
  case point_group_kind::O:
    return "O";
  case point_group_kind::Oh:
    return "OH";
  case point_group_kind::I:
    return "I";
  case point_group_kind::Ih:
    return "IH";
  case point_group_kind::Cinfv:
    return "C*V";
  case point_group_kind::Dinfh:
    return "D*H";
  case point_group_kind::atom:
    return "OH";
  }
  return "C1";
}

int32_t operation_count(const point_group& g) {
  switch (g.kind) {
  case point_group_kind::C1:
    return 1;
  case point_group_kind::Cs:
  case point_group_kind::Ci:
    return 2;
  case point_group_kind::Cn:
  case point_group_kind::S2n:
    return g.n;
  case point_group_kind::Cnv:
  case point_group_kind::Cnh:
  case point_group_kind::Dn:
    return 2 * g.n;
  case point_group_kind::Dnh:
  case point_group_kind::Dnd:
    return 4 * g.n;
  case point_group_kind::T:
    return 12;
  case point_group_kind::Td:
  case point_group_kind::Th:
  case point_group_kind::O:
    return 24;
  case point_group_kind::Oh:
  case point_group_kind::atom:
    return 48;
  case point_group_kind::I:
    return 60;
  case point_group_kind::Ih:
    return 120;
  case point_group_kind::Cinfv:
    return 4;
  case point_group_kind::Dinfh:
    return 8;
  }
  return 1;
}

point_group largest_abelian_subgroup(const point_group& g) {
  using k = point_group_kind;
  bool even = g.n % 2 == 0;
  switch (g.kind) {
  case k::C1:
  case k::Cs:
  case k::Ci:
    return g;
  case k::Cn:
    return even ? point_group{k::Cn, 2} : point_group{k::C1, 1};
  case k::Cnv:
    return even ? point_group{k::Cnv, 2} : point_group{k::Cs, 1};
  case k::Cnh:
    return even ? point_group{k::Cnh, 2} : point_group{k::Cs, 1};
  case k::Dn:
    return even ? point_group{k::Dn, 2} : point_group{k::Cn, 2};
  case k::Dnh:
    return even ? point_group{k::Dnh, 2} : point_group{k::Cnv, 2};
  case k::Dnd:
    return even ? point_group{k::Cnv, 2} : point_group{k::Cnh, 2};
  case k::S2n:
    return (g.n / 2) % 2 == 0 ? point_group{k::Cn, 2} : point_group{k::Ci, 1};
  case k::T:
  case k::Td:
  case k::O:
  case k::I:
    return {k::Dn, 2};
  case k::Th:
  case k::Oh:
  case k::Ih:
  case k::Dinfh:
  case k::atom:
    return {k::Dnh, 2};
  case k::Cinfv:
    return {k::Cnv, 2};
  }
  return {k::C1, 1};
}

int32_t rotational_symmetry_number(const point_group& g) {
  switch (g.kind) {
  case point_group_kind::C1:
  case point_group_kind::Cs:
  case point_group_kind::Ci:
  case point_group_kind::Cinfv:
  case point_group_kind::atom:
    return 1;
  case point_group_kind::Cn:
  case point_group_kind::Cnv:
  case point_group_kind::Cnh:
    return g.n;
  case point_group_kind::S2n:
    return g.n / 2;
  case point_group_kind::Dn:
  case point_group_kind::Dnh:
  case point_group_kind::Dnd:
    return 2 * g.n;
  case point_group_kind::T:
  case point_group_kind::Td:
  case point_group_kind::Th:
    return 12;
  case point_group_kind::O:
  case point_group_kind::Oh:
    return 24;
  case point_group_kind::I:
  case point_group_kind::Ih:
    return 60;
  case point_group_kind::Dinfh:
    return 2;
  }
  return 1;
}
