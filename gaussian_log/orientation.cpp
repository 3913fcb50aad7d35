#include "gaussian_log/orientation.h"

#include "gaussian_log/thermochemistry.h"

namespace {

const char* const dashes = "---------------------------------------------------------------------";

//                          Standard orientation:
//  ---------------------------------------------------------------------
//  Center     Atomic      Atomic             Coordinates (Angstroms)
//  Number     Number       Type             X           Y           Z
//  ---------------------------------------------------------------------
void write_table_heading(channel& out, const char* title) {
  write_free(out, std::string("                        ") + title);
  write_free(out, dashes);
  write_free(out, "Center     Atomic      Atomic             Coordinates (Angstroms)");
  write_free(out, "Number     Number       Type             X           Y           Z");
  write_free(out, dashes);
}

// I7, I11, I12, 4X, 3F12.6
//       1          6           0        0.000000    0.529177   -1.058354
void write_row(channel& out, channel* copy, int32_t k, int32_t atomic_number, double x, double y,
               double z) {
  size_t mark = out.buf.size();
  int64_t over = out.overflow_count;
  write_fields(out, "I7, I11, I12, 4X, 3F12.6", {k, atomic_number, 0, x, y, z}, false);
  if (copy) {
    copy->buf.append(out.buf, mark, std::string::npos);
    copy->overflow_count += out.overflow_count - over;
    end_line(*copy);
  }
  end_line(out);
}

// "Charge =  0 Multiplicity = 1": the charge right-aligned in the two
// columns after "Charge = ", as Gaussian writes -9 to 99; a longer one
// widens the line and keeps the blank after "=", so that readers which
// split the line on blanks still find its six words.
std::string charge_line(const options& opt) {
  std::string q = std::to_string(opt.charge);
  if (q.size() < 2)
    q.insert(0, 2 - q.size(), ' ');
  return "Charge = " + q + " Multiplicity = " + std::to_string(opt.multiplicity);
}

} // namespace

void write_orientation_heading(channel& out, const options& opt) {
  write_free(out);
  write_table_heading(out, opt.compat ? "Input orientation:" : "Standard orientation:");
}

void write_atom_row(channel& out, channel* copy, const model& m, int32_t k, int32_t atomic_number,
                    double x, double y, double z) {
  double scale = m.in_angstrom ? 1.0 : bohr_to_angstrom;
  write_row(out, copy, k, atomic_number, x * scale, y * scale, z * scale);
}

// The cell vectors follow the atoms as rows of atomic number -2, unscaled;
// the compatible layout keeps them in the input table only and repeats the
// atom rows under "Standard orientation:". Between the two tables it puts
// the route and the charge line (charge 0 and multiplicity 1 unless the
// command line gives them; a Molden file does not hold them):
// pymatgen reads orientation tables only after these, and so skips the
// input table, whose cell rows it cannot take for atoms. Open Babel skips
// the line after the charge line: a blank one, not the table heading.
//  ---------------------------------------------------------------------
//
//  SCF Done:         0.000000000
void write_orientation_closing(channel& out, const model& m, const channel& rows,
                               const channel* lines_before) {
  if (m.has_cell)
    for (int k = 0; k < 3; ++k)
      write_row(out, nullptr, m.atom_count + 1 + k, -2, m.cell[k][0], m.cell[k][1], m.cell[k][2]);
  write_free(out, dashes);
  if (m.opt.compat) {
    write_free(out, "#p freq");
    write_free(out, dashes);
    write_free(out, charge_line(m.opt));
    write_free(out);
    if (lines_before) {
      out.buf += lines_before->buf;
      out.lines_ended += lines_before->lines_ended;
    }
    write_table_heading(out, "Standard orientation:");
    // Their asterisks were seen first in the input table, so the first
    // one's line stays.
    out.buf += rows.buf;
    out.lines_ended += rows.lines_ended;
    out.overflow_count += rows.overflow_count;
    write_free(out, dashes);
  }
  write_free(out);
  if (m.opt.thermo && m.opt.has_energy) // the energy belongs to the thermochemistry
    write_scf_energy(out, m.opt.compat, m.opt.energy);
  else if (m.opt.compat)
    write_fields(out, "A", {" SCF Done:  E(RHF) =  0.000000000     A.U. after    1 cycles"});
  else
    write_fields(out, "A, F20.9", {" SCF Done:", 0.0});
}
