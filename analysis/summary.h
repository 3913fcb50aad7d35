// The thermochemistry of one molecule as the output states it.
#pragma once

#include "analysis/gas_thermochemistry.h"
#include "model/thermochemistry.h"

// The summary of g, computed at request; energy is the electronic energy in
// Hartree when has_energy, else the sums hold the corrections alone. A solid
// (request.solid) has no rotor lines.
thermochemistry_summary summarise(const gas_thermochemistry& g,
                                  const std::vector<int32_t>& atomic_numbers,
                                  const thermochemistry_request& request, bool has_energy,
                                  double energy);
