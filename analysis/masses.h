// The masses of the most abundant isotope of each element, the masses that
// Gaussian uses by default for frequencies and thermochemistry.
#pragma once

#include <cstdint>

// The isotope used for element z: its mass number and its mass in u.
struct isotope {
  int32_t mass_number = 0;
  double mass = 0;
};

// The most abundant isotope of element z (1 to 118); for an element without a
// stable isotope, its longest-lived one. {0, 0} for any other z.
isotope default_isotope(int32_t atomic_number);
// Its mass in u; 0 for a number outside 1 to 118.
double isotope_mass(int32_t atomic_number);
