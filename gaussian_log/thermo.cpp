#include "gaussian_log/thermo.h"

//
//  Temperature     0.000 Kelvin.  Pressure   0.00000 Atm.
//  Zero-point correction=                           0.000000 Hartree
//  ...
//  Sum of electronic and thermal Free Energies=            0.000000
//
//  Normal termination of Gaussian
// The compatible layout adds the "- Thermochemistry -" banner and a
// temperature of 298.15 K at 1 atm, which readers divide by.
void write_thermo(channel& out, const options& opt) {
  write_free(out);
  if (opt.compat) {
    write_free(out, "-------------------");
    write_free(out, "- Thermochemistry -");
    write_free(out, "-------------------");
  }
  double temp = opt.compat ? 298.15 : 0.0;
  double pres = opt.compat ? 1.0 : 0.0;
  write_fields(out, "\" Temperature\", F10.3, \" Kelvin.  Pressure\", F10.5, \" Atm.\"",
               {temp, pres});
  write_fields(out, "\" Zero-point correction=                           \", F8.6, \" Hartree\"",
               {0});
  write_fields(out, "\" Thermal correction to Energy=                    \", F8.6", {0});
  write_fields(out, "\" Thermal correction to Enthalpy=                  \", F8.6", {0});
  write_fields(out, "\" Thermal correction to Gibbs Free Energy=       \", F10.6", {0});
  write_fields(out, "\" Electronic energy=                          \", F20.6", {0});
  write_fields(out, "\" Sum of electronic and zero-point Energies=  \", F20.6", {0});
  write_fields(out, "\" Sum of electronic and thermal Energies=     \", F20.6", {0});
  write_fields(out, "\" Sum of electronic and thermal Enthalpies=   \", F20.6", {0});
  write_fields(out, "\" Sum of electronic and thermal Free Energies=\", F20.6", {0});
  write_fields(out, "/, A", {" Normal termination of Gaussian"});
}
