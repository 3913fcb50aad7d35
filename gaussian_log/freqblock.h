// The frequency block: the heading, then the written modes in blocks of
// three, each block its lines of values and one row per atom. With
// --hpmodes the same modes come first in blocks of five with five-decimal
// displacements, one row per atom and coordinate, under a heading of their
// own.
#pragma once

#include "gaussian_log/fields.h"
#include "model/model.h"

#include <cstdint>
#include <vector>

// The positions (from 0) of the modes that are written: every mode whose
// frequency is not zero (-0.0 is zero, NaN is not), in list order.
std::vector<int32_t> select_modes(const std::vector<double>& frequencies);
// The count of blocks of three for written_count written modes.
int32_t count_blocks(int32_t written_count);

// The count of blocks of five for written_count written modes (--hpmodes).
int32_t count_hp_blocks(int32_t written_count);

// The four heading lines.
void write_freq_heading(channel& out);
// The lines of block b (from 0) before its atom rows; written holds the
// positions of the written modes (select_modes).
void write_block_head(channel& out, const model& m, const std::vector<int32_t>& written, int32_t b);
// Atom a's row (from 0) of block b.
void write_block_row(channel& out, const model& m, const std::vector<int32_t>& written, int32_t b,
                     int32_t a);

// The lines of five-decimal block b (from 0) before its rows.
void write_hp_block_head(channel& out, const model& m, const std::vector<int32_t>& written,
                         int32_t b);
// The row of coordinate c (0 x, 1 y, 2 z) of atom a (from 0) of five-decimal
// block b.
void write_hp_block_row(channel& out, const model& m, const std::vector<int32_t>& written,
                        int32_t b, int32_t a, int c);
