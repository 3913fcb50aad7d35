// Telling the translations and rotations of the whole molecule apart from
// its vibrations, by the shape of each mode rather than by its frequency.
#pragma once

#include <vector>

// For each mode, the fraction of it that lies in the space of the rigid
// motions (the three translations and the two or three rotations about the
// centre of mass): 0 for a vibration at a stationary point, 1 for a pure
// translation or rotation. The modes are Cartesian displacements (3 values an
// atom, mode k from 3 * atoms * k); they are measured in the mass metric
// (sum of m x . y), in which the vibrations of a stationary point are
// orthogonal to the rigid motions. positions in Angstrom, masses in u.
std::vector<double> rigid_fractions(const std::vector<double>& positions,
                                    const std::vector<double>& masses,
                                    const std::vector<double>& displacements);

// Whether each mode is a rigid motion: more than nine tenths of it lies in
// their space. At most as many modes as there are rigid motions (6, or 5 for a
// linear molecule) are taken, those of the largest fractions.
std::vector<bool> rigid_modes(const std::vector<double>& positions,
                              const std::vector<double>& masses,
                              const std::vector<double>& displacements);
