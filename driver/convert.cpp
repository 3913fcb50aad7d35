#include "driver/convert.h"

#include "analysis/normal_modes.h"
#include "common/fail.h"
#include "driver/console.h"
#include "driver/thermochemistry_steps.h"
#include "gaussian_log/freqblock.h"
#include "gaussian_log/orientation.h"
#include "gaussian_log/thermo.h"
#include "gaussian_log/thermochemistry.h"
#include "molden/geometry.h"
#include "molden/vibrations.h"
#include "molden/writers.h"
#include "os/os.h"
#include "quorel_version.h"

void open_input(molden_file& f, const std::string& path) {
  std::string why;
  uint64_t size = 0;
  os_file fd = os_open_read(path, size, why);
  if (fd == no_file)
    fail("cannot open ", quoted(path), ": ", why);
  open_molden(f, path, fd, size);
}

void write_opening_lines(channel& out, const options& opt) {
  if (opt.compat) {
    write_free(out, "Entering Gaussian System");
    const char* provenance = " Imitation of a frequency job of Gaussian, Inc. software, written "
                             "by Quorel " QUOREL_VERSION " from a Molden file";
    if (!opt.thermo) {
      write_fields(out, "A", {provenance});
    } else {
      // The thermochemistry is Quorel's own, and the version line is there
      // for the readers that look for one.
      write_fields(out, "A, A",
                   {provenance, opt.has_energy ? "; thermochemistry computed by Quorel"
                                               : "; thermochemistry computed by Quorel; no "
                                                 "electronic energy given, the sums hold the "
                                                 "corrections alone"});
      write_program_version(out);
    }
  }
  write_free(out, "0 basis functions");
  write_free(out, "0 alpha electrons");
  write_free(out, "0 beta electrons");
  const char* grad = "GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad";
  write_fields(out, "A", {grad});
  write_fields(out, "A", {grad});
}

void convert(molden_file& f, model& m, sink& con, sink& out) {
  convert_geometry(f, m, out);
  say(con, "Loading/writting frequency analysis data...");
  convert_vibrations(f, m, con, out);
  write_frequencies(m, out);
}

void convert_geometry(molden_file& f, model& m, sink& out) {
  read_geometry_counts(f, m);
  channel point_group; // with --thermo, for the compatible layout
  if (m.opt.thermo) {
    read_positions(f, m);
    if (m.opt.compat) {
      write_isotopes_of(out.ch, m);
      point_group = point_group_lines(m);
    }
  }
  begin_atoms(f, m);
  write_orientation_heading(out.ch, m.opt);
  channel rows; // the atom rows again, for the compatible layout
  channel* copy = m.opt.compat ? &rows : nullptr;
  int32_t atomic_number = 0;
  double x = 0, y = 0, z = 0; // as read; the coordinates are not kept
  for (int32_t k = 1; k <= m.atom_count; ++k) {
    read_atom(f, m, k, atomic_number, x, y, z);
    write_atom_row(out.ch, copy, m, k, atomic_number, x, y, z);
    drain(out);
  }
  write_orientation_closing(out.ch, m, rows, m.opt.thermo && m.opt.compat ? &point_group : nullptr);
  drain(out);
}

void convert_vibrations(molden_file& f, model& m, sink& con, sink& out) {
  count_modes(f, m);
  write_fields(con.ch, "\" Number of frequencies:\", I10", {m.mode_count});
  drain(con);
  if (!read_modes(f, m))
    say(con, "Note: [INT] field cannot be found, all intensities are set to zero");
  else
    settle_int_unit(f, m);
  // Only the compatible layout writes reduced masses and force constants;
  // the plain one reads no more of the file than it writes.
  if (m.opt.compat) {
    read_reduced_masses(f, m);
    imply_from_modes(m);
  }
  write_free(out.ch);
  drain(out);
}

// With --hpmodes, as Gaussian does for freq=hpmodes: the heading, the
// five-decimal blocks, then the heading again before the ordinary blocks,
// with no blank line between (cclib reads both as one section, up to the
// blank line after the last block).
void write_frequencies(model& m, sink& out) {
  std::vector<int32_t> written = select_modes(m.frequencies);
  if (m.opt.hpmodes) {
    write_freq_heading(out.ch);
    int32_t hp_blocks = count_hp_blocks(static_cast<int32_t>(written.size()));
    for (int32_t b = 0; b < hp_blocks; ++b) {
      write_hp_block_head(out.ch, m, written, b);
      for (int32_t a = 0; a < m.atom_count; ++a) {
        for (int c = 0; c < 3; ++c)
          write_hp_block_row(out.ch, m, written, b, a, c);
        drain(out);
      }
    }
  }
  write_freq_heading(out.ch);
  int32_t blocks = count_blocks(static_cast<int32_t>(written.size()));
  for (int32_t b = 0; b < blocks; ++b) {
    write_block_head(out.ch, m, written, b);
    for (int32_t a = 0; a < m.atom_count; ++a) {
      write_block_row(out.ch, m, written, b, a);
      drain(out);
    }
  }
  if (m.opt.thermo)
    write_thermochemistry_of(out.ch, m);
  else
    write_thermo(out.ch, m.opt);
  drain(out);
}
