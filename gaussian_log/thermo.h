#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"

// The thermochemistry summary, all zero, and the normal-termination line.
void write_thermo(channel& out, const options& opt);
