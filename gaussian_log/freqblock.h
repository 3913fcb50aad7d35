#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"

#include <cstdint>
#include <vector>

// The positions (from 0) of the modes that are written: every mode whose
// frequency is not zero (-0.0 is zero, NaN is not), in list order.
std::vector<int32_t> select_modes(const std::vector<double>& freq);

// The frequency heading and the modes in blocks of three.
void write_freq_block(channel& out, const model& m);
