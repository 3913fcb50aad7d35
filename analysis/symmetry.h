// The point group of a molecule from its geometry, within a tolerance, and
// the rotational symmetry number that follows from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kinds of point group, each with its axis order n where it has one
// (Cn, Cnv, Cnh, Dn, Dnh, Dnd with n >= 2; S2n with 2n >= 4). A single atom
// is a group of its own (the full rotation group).
enum class point_group_kind {
  C1,
  Cs,
  Ci,
  Cn,
  Cnv,
  Cnh,
  Dn,
  Dnh,
  Dnd,
  S2n,
  T,
  Td,
  Th,
  O,
  Oh,
  I,
  Ih,
  Cinfv,
  Dinfh,
  atom
};

struct point_group {
  point_group_kind kind = point_group_kind::C1;
  int32_t n = 1; // the order of the main proper axis (S2n: the order 2n of the improper one)
};

// positions: x, y, z of each atom (Angstrom); atomic_numbers: one an atom;
// masses: one an atom (u), for the centre of mass. Two atoms are the same
// when their atomic numbers are; an operation is a symmetry of the molecule
// when it takes every atom to within tolerance (Angstrom) of an atom of the
// same element. One atom, or all atoms within tolerance of the centre, is
// `atom`.
point_group find_point_group(const std::vector<double>& positions,
                             const std::vector<int32_t>& atomic_numbers,
                             const std::vector<double>& masses, double tolerance);

// The name as Gaussian writes it: "C1", "CS", "CI", "C3V", "D6H", "D2D", "S4",
// "TD", "OH", "IH", "C*V", "D*H"; a single atom is "OH", as Gaussian writes it.
std::string point_group_name(const point_group& group);
// The number of operations of the group; C*V and D*H count those of C2V and
// D2H, as Gaussian does (NOp of its "Full point group" line).
int32_t operation_count(const point_group& group);
// The largest Abelian subgroup, in which Gaussian works.
point_group largest_abelian_subgroup(const point_group& group);

// The rotational symmetry number: the number of proper rotations of the
// group, the identity included (1 for C*V and a single atom, 2 for D*H).
int32_t rotational_symmetry_number(const point_group& group);
