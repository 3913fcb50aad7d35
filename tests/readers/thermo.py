#!/usr/bin/env python3
"""Convert a Molden file with quorel --compat --thermo, read the result back
with one reader, and compare what the reader saw with the thermochemistry
computed here, independently of the program (numpy's eigenvalues, the
standard formulas, the constants and masses typed again below).

usage: thermo.py READER QUOREL MOLDEN SIGMA [quorel options...]
       thermo.py READER QUOREL --samples DIR [quorel options...]
READER is cclib, openbabel, pymatgen, or lines: the lines that GoodVibes and
overreact take, read as they read them (neither installs from Debian). SIGMA
is the rotational symmetry number the molecule has, worked out by hand. With
--samples, every Molden file under DIR with modes (the symmetry number of
each as its output states it, checked by hand for the files in KNOWN_SIGMA).
Exit 0 when everything agrees, 1 when not, 77 when DIR is missing, or the
reader and CI is not "true".
"""
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readback  # noqa: E402
import samples  # noqa: E402

# CODATA 2018.
H, KB, NA, C_CM = 6.62607015e-34, 1.380649e-23, 6.02214076e23, 2.99792458e10
AMU, ATM, HARTREE_J, CAL = 1.66053906660e-27, 101325.0, 4.3597447222071e-18, 4.184
R = KB * NA
# Most abundant isotopes (AME2020), for the elements of the test inputs.
MASS = {1: 1.00782503224, 3: 7.0160034366, 5: 11.00930536, 6: 12.0, 7: 14.00307400443,
        8: 15.99491461957, 9: 18.99840316273, 11: 22.989769282, 12: 23.985041697,
        13: 26.98153853, 14: 27.97692653465, 15: 30.97376199842, 16: 31.9720711744,
        17: 34.968852682, 26: 55.93493633, 29: 62.92959772, 30: 63.92914201, 35: 78.9183376,
        53: 126.9044719, 54: 131.9041550856, 78: 194.9647917}
# The samples whose point group was worked out by hand: water (C2v) and
# divinylbenzene (C2h).
KNOWN_SIGMA = {"water.molden": 2, "water-VIBRATIONS-1.mol": 2, "dvb_ir_g16.molden": 2,
               "dvb_ir.molden": 2, "molden5.7_dvb_ir.molden": 2}


def option(opts, name, default, kind=float):
    value = default
    for a, b in zip(opts, opts[1:] + [""]):
        if a.startswith(name + "="):
            value = kind(a[len(name) + 1:])
        elif a == name:
            value = kind(b)
    return value


def left_out(stderr):
    """The modes (from 1) that the notes say were left out of the vibrations."""
    out = set()
    for m in re.finditer(r"note: .*?: modes? ([0-9, and]+) \(.*left out", stderr):
        out.update(int(v) for v in re.findall(r"\d+", m.group(1)))
    return out


def reference(molden, sigma, opts, excluded=None):
    """The thermochemistry of the Molden file's molecule, in Hartree (and
    Hartree/K for the entropy). The vibrations are the positive frequencies,
    less the modes in excluded when given."""
    import numpy as np
    ref = readback.molden_reference(molden, False)
    nums, coords = ref["geoms"][0]
    masses = np.array([MASS[z] for z in nums])
    xyz = np.array(coords)
    T = option(opts, "--temperature", 298.15)
    P = option(opts, "--pressure", 1.0)
    mult = option(opts, "--multiplicity", 1, int)
    energy = option(opts, "--energy", 0.0)
    M = masses.sum()
    centre = (masses[:, None] * xyz).sum(0) / M
    d = xyz - centre
    tensor = sum(m * (np.dot(r, r) * np.eye(3) - np.outer(r, r)) for m, r in zip(masses, d))
    moments = np.linalg.eigvalsh(tensor) * AMU * 1e-20  # kg m^2
    atom = len(nums) == 1
    linear = not atom and moments[0] < 1e-6 * moments[2]
    # Vibrations: the positive frequencies, at most 3N - 6 (3N - 5) of them,
    # the largest: the translations and rotations that a file lists are the
    # lowest.
    room = 0 if atom else 3 * len(nums) - (5 if linear else 6)
    if excluded is None:
        nu = sorted(f for f in ref["freqs"] if f > 0)[::-1][:room]
    else:  # numbered as in the file, zero frequencies included
        every = [float(r[0]) for r in readback.molden_sections(molden)["[FREQ]"][1]]
        nu = [f for k, f in enumerate(every) if f > 0 and k + 1 not in excluded]
    q_trans = (2 * math.pi * M * AMU * KB * T / H ** 2) ** 1.5 * KB * T / (P * ATM)
    S = R * (math.log(q_trans) + 2.5) + R * math.log(mult)
    E = 1.5 * R * T
    if linear:
        theta = H ** 2 / (8 * math.pi ** 2 * moments[2] * KB)
        S += R * (math.log(T / (sigma * theta)) + 1)
        E += R * T
    elif not atom:
        thetas = H ** 2 / (8 * math.pi ** 2 * moments * KB)
        S += R * (math.log(math.sqrt(math.pi) / sigma * math.sqrt(T ** 3 / thetas.prod())) + 1.5)
        E += 1.5 * R * T
    zpe = 0.0
    for f in nu:
        t = H * C_CM * f / KB
        u = t / T
        zpe += R * t / 2
        E += R * t * (0.5 + 1 / math.expm1(u))
        S += R * (u / math.expm1(u) - math.log(-math.expm1(-u)))
    per = HARTREE_J * NA
    Hc = E + R * T
    G = Hc - T * S
    ghz = [] if atom else [H / (8 * math.pi ** 2 * m) / 1e9 for m in moments if m > 1e-60]
    return {"T": T, "P": P, "zpe": zpe / per, "E": E / per, "H": Hc / per, "G": G / per,
            "S": S / per, "energy": energy, "masses": list(masses), "sigma": sigma,
            "linear": linear, "atom": atom, "ghz": ghz, "mass": M}


# ---- what each reader gives ----

def got_cclib(path):
    import logging
    import cclib
    d = cclib.io.ccopen(path, loglevel=logging.ERROR).parse()
    out = {"T": d.temperature, "P": d.pressure, "H": d.enthalpy, "G": d.freeenergy,
           "S": d.entropy, "masses": list(d.atommasses)}
    if hasattr(d, "zpve"):  # cclib 1.7 on; Debian's 1.6.2 does not read it
        out["zpe"] = d.zpve
    return out


def got_pymatgen(path):
    from pymatgen.io.gaussian import GaussianOutput
    g = GaussianOutput(path)
    c = g.corrections
    return {"zpe": c["Zero-point"], "E": c["Energy"], "H": c["Enthalpy"],
            "G": c["Gibbs Free Energy"], "energy": g.final_energy}


def got_openbabel(path):
    from openbabel import openbabel as ob
    ob.obErrorLog.SetOutputLevel(0)
    conv = ob.OBConversion()
    conv.SetInFormat("g09")
    mol = ob.OBMol()
    if not conv.ReadFile(mol, path):
        raise ValueError("Open Babel's g09 reader failed")
    data = mol.GetData(ob.RotationData)
    if not data:
        return {"ghz": [], "sigma": None}
    rot = ob.toRotationData(data)
    return {"ghz": list(rot.GetRotConsts()), "sigma": rot.GetSymmetryNumber()}


def got_lines(path):
    """The lines GoodVibes 3 (goodvibes/io.py, thermo.py) and overreact
    (through cclib's atommasses) take, split as they split them."""
    with open(path) as f:
        lines = f.readlines()
    out = {"revision": any("Gaussian" in l and "Revision" in l for l in lines),
           "normal": any("Normal termination" in l for l in lines), "rotemp": None,
           "linear": False, "sigma": None, "mult": None}
    for i, line in enumerate(lines):
        s = line.strip()
        if s.startswith("SCF Done:"):
            out["energy"] = float(s.split()[4])
        elif s.startswith("Zero-point correction="):
            out["zpe"] = float(s.split()[2])
        elif "Multiplicity" in s:
            out["mult"] = int(line.split("=")[-1].strip().split()[0])
        elif s.startswith("Molecular mass:"):
            out["mass"] = float(s.split()[2])
        elif s.startswith("Rotational symmetry number"):
            out["sigma"] = int(s.split()[3].split(".")[0])
        elif s.startswith("Full point group"):
            out["linear"] = s.split()[3] in ("D*H", "C*V")
        elif s.startswith("Rotational constants (GHZ):"):
            out["ghz"] = [float(v) for v in s.replace(":", " ").split()[3:6]]
        elif s.startswith("Rotational temperature "):
            out["rotemp"] = [float(s.split()[3])]
        elif s.startswith("Rotational temperatures"):
            out["rotemp"] = [float(v) for v in s.split()[3:6]]
        elif s.startswith("Rotational  ") or s.startswith("Rotational    "):
            out["S_rot"] = float(s.split()[3])
        elif s.startswith("Isotopes and Nuclear Properties:"):
            out["isotopes"] = True
        elif s.startswith("Leave Link  101"):
            out["leave_101"] = True
    return out


GOT = {"cclib": got_cclib, "pymatgen": got_pymatgen, "openbabel": got_openbabel,
       "lines": got_lines}


def compare(reader, ref, got):
    errs = []

    def near(what, want, value, tol):
        if value is None or abs(value - want) > tol:
            errs.append("%s: %r, expected %r" % (what, value, want))

    e0 = ref["energy"]
    if reader == "cclib":
        near("temperature", ref["T"], got["T"], 1e-9)
        near("pressure", ref["P"], got["P"], 1e-9)
        near("enthalpy", e0 + ref["H"], got["H"], 1.5e-6)
        near("free energy", e0 + ref["G"], got["G"], 1.5e-6)
        near("entropy", ref["S"], got["S"], 3e-6 / ref["T"])
        if "zpe" in got:
            near("zero-point energy", ref["zpe"], got["zpe"], 1.5e-6)
        if len(got["masses"]) != len(ref["masses"]):
            errs.append("%d atom masses, expected %d" % (len(got["masses"]), len(ref["masses"])))
        for i, (a, b) in enumerate(zip(ref["masses"], got["masses"])):
            near("mass of atom %d" % (i + 1), a, b, 1e-6)
    elif reader == "pymatgen":
        for key, what in (("zpe", "zero-point"), ("E", "thermal energy"), ("H", "enthalpy"),
                          ("G", "Gibbs free energy")):
            near(what + " correction", ref[key], got[key], 1.5e-6)
        near("SCF energy", e0, got["energy"], 1e-9)
    elif reader == "openbabel":
        if ref["atom"]:
            if got["ghz"]:
                errs.append("rotational constants for an atom: %s" % got["ghz"])
        else:
            want = ref["ghz"][-1:] if ref["linear"] else ref["ghz"]
            if len(got["ghz"]) != len(want):
                errs.append("rotational constants %s, expected %s" % (got["ghz"], want))
            for a, b in zip(want, got["ghz"]):
                near("rotational constant", a, b, max(1e-5 * a, 6e-6 if not ref["linear"] else 6e-7))
            if got["sigma"] != ref["sigma"]:
                errs.append("symmetry number %r, expected %r" % (got["sigma"], ref["sigma"]))
    else:
        for key in ("revision", "normal", "isotopes", "leave_101"):
            if not got.get(key):
                errs.append("no line for %s" % key)
        near("zero-point correction", ref["zpe"], got.get("zpe"), 1.5e-6)
        near("molecular mass", ref["mass"], got.get("mass"), 6e-6)
        near("SCF energy", e0, got.get("energy"), 1e-9)
        if got["mult"] is None:
            errs.append("no multiplicity")
        if not ref["atom"]:
            if got["sigma"] != ref["sigma"]:
                errs.append("symmetry number %r, expected %r" % (got["sigma"], ref["sigma"]))
            if got["linear"] != ref["linear"]:
                errs.append("Full point group linear: %r, expected %r" % (got["linear"],
                                                                          ref["linear"]))
            # GoodVibes' rotational entropy from the lines it took, against
            # the table's: they must agree, or it computes another.
            T, rot = ref["T"], got["rotemp"]
            if not rot:
                errs.append("no rotational temperatures")
            else:
                if len(rot) == 1:
                    q = T / (got["sigma"] * rot[0])
                    s_rot = 1.987204 * (math.log(q) + 1)
                else:
                    q = math.sqrt(math.pi) * T ** 1.5 / (got["sigma"] * math.sqrt(
                        rot[0] * rot[1] * rot[2]))
                    s_rot = 1.987204 * (math.log(q) + 1.5)
                near("rotational entropy from the rotational temperatures", got.get("S_rot", 0),
                     s_rot, 2e-3)
    return errs


def check_one(reader, quorel, molden, sigma, opts, as_noted=False):
    """(good, message). as_noted: the vibrations are those the notes leave,
    for files that are not all a vibrational analysis of a molecule (an
    essential-dynamics file has twelve "modes" for four atoms)."""
    name = os.path.basename(molden)
    full = ["--compat", "--thermo"] + opts
    if reader != "lines":
        result, message = readback.check(reader, quorel, molden, full)
        if not result.startswith("ok"):
            return False, message
    with tempfile.TemporaryDirectory(prefix="quorel-thermo-") as tmp:
        src = os.path.join(tmp, "input.molden")
        with open(molden, "rb") as f, open(src, "wb") as g:
            g.write(f.read())
        run = subprocess.run([quorel] + full + [src], capture_output=True, text=True)
        out = os.path.join(tmp, "input_fake.out")
        if run.returncode != 0:
            return False, "quorel failed on %s:\n%s" % (name, run.stderr)
        if sigma is None:  # as the output states it
            sigma = int(re.search(r"symmetry number (\d+)", run.stderr).group(1))
        ref = reference(molden, sigma, opts, left_out(run.stderr) if as_noted else None)
        try:
            got = GOT[reader](out)
        except Exception as e:
            return False, "%s could not read the output of %s: %s: %s" % (
                reader, name, type(e).__name__, e)
    errs = compare(reader, ref, got)
    if errs:
        return False, "%s misread the thermochemistry of %s:\n%s" % (
            reader, name, "\n".join("  " + e for e in errs))
    return True, "%s read the thermochemistry of %s: H %.6f, G %.6f Hartree" % (
        reader, name, ref["energy"] + ref["H"], ref["energy"] + ref["G"])


def main():
    reader, quorel = sys.argv[1], sys.argv[2]
    if reader != "lines":
        status = readback.skip_or_fail(reader)
        if status is not None:
            return status
    if sys.argv[3] == "--samples":
        top, opts = sys.argv[4], sys.argv[5:]
        if not os.path.isdir(top):  # not part of the project: may be absent anywhere
            print("SKIP: no sample folder %s" % top)
            return readback.SKIP
        bad = 0
        for path in samples.molden_files(top):
            name = os.path.basename(path)
            good, message = check_one(reader, quorel, path, KNOWN_SIGMA.get(name),
                                      opts, as_noted=True)
            print(("OK: " if good else "FAIL: ") + message)
            bad += not good
        return 1 if bad else 0
    molden, sigma, opts = sys.argv[3], int(sys.argv[4]), sys.argv[5:]
    good, message = check_one(reader, quorel, molden, sigma, opts)
    print(("OK: " if good else "FAIL: ") + message)
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
