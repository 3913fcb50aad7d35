#!/usr/bin/env python3
"""Convert a Molden file with quorel, read the result back with one reader of
Gaussian output through that reader's own interface, and compare what the
reader saw with the values in the Molden file.

usage: readback.py READER QUOREL MOLDEN [quorel options...]
READER is cclib, openbabel, jmol, ase or pymatgen. Exit 0 when the reader
agrees, 1 when it does not (each difference is printed), 77 when the reader
is not installed and CI is not "true" (in CI a missing reader is a failure).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
BOHR = 0.529177210903  # Angstrom
AU2KM = 974.85541      # atomic units of IR intensity -> km/mol
TOL = {"coord": 1e-5, "freq": 1e-4, "int": 1e-4, "disp": 0.006, "rmass": 1e-4}
# With --hpmodes, the readers that take the five-decimal displacements: cclib
# as written, Jmol through the four decimals of the script below.
HP_DISP = {"cclib": 1e-5, "jmol": 1e-4}
SYMBOLS = """X H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn
Fe Co Ni Cu Zn Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb
Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt
Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr Rf
Db Sg Bh Hs Mt Ds Rg Cn Nh Fl Mc Lv Ts Og""".lower().split()
JMOLDATA = os.environ.get("QUOREL_JMOLDATA", "/usr/share/jmol/JmolData.jar")
# The masses of the most abundant isotopes (AME2020), in u, of the elements
# of the reader inputs and samples: the reduced masses the --compat layout
# computes.
ISOTOPE = {1: 1.00782503224, 2: 4.00260325413, 3: 7.0160034366, 4: 9.012183065,
           5: 11.00930536, 6: 12.0, 7: 14.00307400443, 8: 15.99491461957,
           9: 18.99840316273, 10: 19.9924401762, 11: 22.989769282, 12: 23.985041697,
           13: 26.98153853, 14: 27.97692653465, 15: 30.97376199842, 16: 31.9720711744,
           17: 34.968852682, 18: 39.9623831237, 35: 78.9183376, 53: 126.9044719,
           54: 131.9041550856, 78: 194.9647917}


# ---- what the Molden file holds, read independently of the program ----

def molden_sections(path):
    """{label: (rest of the label line, [lines])}; a line with "[" in its
    first 200 columns opens a section."""
    secs, cur = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            head = line[:200]
            if "[" in head:
                m = re.search(r"\[[^\]]*\]", head)
                label = m.group(0) if m else head.strip()
                cur = []
                secs.setdefault(label, (head[m.end():] if m else "", cur))
            elif cur is not None and line.strip():
                cur.append(line.split())
    return secs


def atomic_number(symbol):
    letters = re.match(r"[A-Za-z]*", symbol).group(0).lower()
    return 0 if letters == "bq" else SYMBOLS.index(letters)


def molden_reference(path, km):
    secs = molden_sections(path)
    if "[Atoms]" in secs:
        rest, rows = secs["[Atoms]"]
        angs = rest.strip().lstrip("(").lower().startswith("angs")
        nums = [int(r[2]) for r in rows]
        xyz = [[float(v) for v in r[3:6]] for r in rows]
    else:
        rest, rows = secs["[FR-COORD]"]
        angs = False
        nums = [atomic_number(r[0]) for r in rows]
        xyz = [[float(v) for v in r[1:4]] for r in rows]
    scale = 1.0 if angs else BOHR
    coords = [[v * scale for v in p] for p in xyz]
    freqs = [float(r[0]) for r in secs["[FREQ]"][1]]
    ints = [float(r[0]) * (1.0 if km else AU2KM) for r in secs["[INT]"][1]] \
        if "[INT]" in secs else [0.0] * len(freqs)
    modes = []
    for r in secs["[FR-NORM-COORD]"][1]:
        try:
            values = [float(v) for v in r]
        except ValueError:  # a mode's header line, or a trailer after the last
            modes.append([])
            continue
        modes[-1].extend(values)
    modes = modes[:len(freqs)]
    disps = [[m[3 * i:3 * i + 3] for i in range(len(nums))] for m in modes]
    keep = [i for i, v in enumerate(freqs) if v != 0.0]
    cell = [[float(v) for v in r[:3]] for r in secs["[Cell]"][1][:3]] \
        if "[Cell]" in secs else None
    # The reduced masses: [RMASS], else the first column of [MASS]; without
    # either, those of the modes, sum(m x^2) / sum(x^2).
    label = "[RMASS]" if "[RMASS]" in secs else "[MASS]" if "[MASS]" in secs else None
    if label:
        rmass = [float(r[0]) for r in secs[label][1]]
    else:
        rmass = []
        for m in modes:
            weighted = sum(ISOTOPE[nums[j // 3]] * x * x for j, x in enumerate(m))
            plain = sum(x * x for x in m)
            rmass.append(weighted / plain if plain > 0 else 0.0)
    return {"geoms": [(nums, coords)], "freqs": [freqs[i] for i in keep],
            "ints": [ints[i] for i in keep], "disps": [disps[i] for i in keep],
            "rmass": [rmass[i] for i in keep], "cell": cell}


# ---- the readers; each returns what it found, in the reference's shape ----

def read_cclib(path):
    import logging
    import cclib
    parser = cclib.io.ccopen(path, loglevel=logging.ERROR)
    if not isinstance(parser, cclib.parser.Gaussian):
        raise ValueError("cclib does not take the file for Gaussian output: %r" % parser)
    d = parser.parse()
    nums = [int(z) for z in d.atomnos]
    return {"geoms": [(nums, g.tolist()) for g in d.atomcoords],
            "freqs": d.vibfreqs.tolist(), "ints": d.vibirs.tolist(),
            "disps": d.vibdisps.tolist(), "charge": d.charge, "mult": d.mult}


def read_openbabel(path):
    from openbabel import openbabel as ob
    ob.obErrorLog.SetOutputLevel(0)
    conv = ob.OBConversion()
    if not conv.SetInFormat("g09"):
        raise ValueError("Open Babel has no g09 format")
    mol = ob.OBMol()
    if not conv.ReadFile(mol, path):
        raise ValueError("Open Babel's g09 reader failed")
    atoms = list(ob.OBMolAtomIter(mol))
    out = {"geoms": [([a.GetAtomicNum() for a in atoms],
                      [[a.GetX(), a.GetY(), a.GetZ()] for a in atoms])],
           "freqs": [], "ints": [], "disps": [],
           "charge": mol.GetTotalCharge(), "mult": mol.GetTotalSpinMultiplicity()}
    data = mol.GetData(ob.VibrationData)
    if data:
        vib = ob.toVibrationData(data)
        out["freqs"] = list(vib.GetFrequencies())
        out["ints"] = list(vib.GetIntensities())
        out["disps"] = [[[v.GetX(), v.GetY(), v.GetZ()] for v in mode] for mode in vib.GetLx()]
    cell = mol.GetData(ob.UnitCell)
    if cell:
        out["cell"] = [[v.GetX(), v.GetY(), v.GetZ()] for v in ob.toUnitCell(cell).GetCellVectors()]
    return out


JMOL_SCRIPT = """load "%s";
print "QRL TYPE " + _M.fileType;
var ms = getProperty("modelInfo").models;
for (var i = 1; i <= ms.length; i++) {
  var p = ms[i].modelProperties;
  print "QRL MODEL " + (i - 1) + " " + p.PATH.split(":")[2] + " " + ms[i].vibrationVectors + " " + p.FreqValue + " " + p.IRIntensity + " " + p.ReducedMass;
}
print {*}.label("QRL ATOM %%[modelindex] %%[elemno] %%.6x %%.6y %%.6z %%.4vx %%.4vy %%.4vz");
"""


def read_jmol(path):
    script = path + ".spt"
    with open(script, "w") as f:
        f.write(JMOL_SCRIPT % path)
    run = subprocess.run(["java", "-Djava.awt.headless=true", "-jar", JMOLDATA, "-n", "-o",
                          "-s", script, "-x"], capture_output=True, text=True, timeout=300)
    models, atoms, ftype = {}, {}, None
    for line in run.stdout.splitlines():
        t = line.split()
        if t[:2] == ["QRL", "TYPE"]:
            ftype = t[2:]
        elif t[:2] == ["QRL", "MODEL"]:
            models[int(t[2])] = t[3:]
        elif t[:2] == ["QRL", "ATOM"]:
            atoms.setdefault(int(t[2]), []).append(t[3:])
    if not models or ftype != ["gaussian"]:
        said = [l.strip() for l in (run.stdout + run.stderr).splitlines()
                if re.search(r"Resolver thinks|[Ee]rror", l)]
        raise ValueError("Jmol loaded no Gaussian output: " + "; ".join(said[:4]))
    out = {"geoms": [], "freqs": [], "ints": [], "disps": [], "rmass": []}
    for k in sorted(models):
        kind, isvib = models[k][0], models[k][1] == "true"
        rows = atoms.get(k, [])
        # Every model has the geometry: those of the "Input" and "Standard"
        # orientation tables, then one model per mode, with the frequency
        # and intensity as model properties.
        out["geoms"].append(([int(r[0]) for r in rows],
                             [[float(v) for v in r[1:4]] for r in rows], kind))
        if isvib:
            out["freqs"].append(float(models[k][2]))
            out["ints"].append(float(models[k][3]))
            out["rmass"].append(float(models[k][5]))
            out["disps"].append([[float(v) for v in r[4:7]] for r in rows])
    return out


def read_ase(path):
    import ase.io
    images = ase.io.read(path, format="gaussian-out", index=":")
    out = {"geoms": [(a.numbers.tolist(), a.positions.tolist()) for a in images]}
    if images and images[-1].pbc.any():
        out["cell"] = images[-1].cell.tolist()
    return out


def read_pymatgen(path):
    import warnings
    from pymatgen.io.gaussian import GaussianOutput
    # pymatgen only warns when it finds no route section, charge line or
    # normal termination, and then returns what it did find (often nothing).
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        g = GaussianOutput(path)
    if not g.properly_terminated:
        raise ValueError("pymatgen: " + "; ".join(str(w.message).strip() for w in said[:4]))
    # One list of modes per frequency job; each mode has the frequency
    # (cm**-1), the IR intensity (km/mol) and 3 x atoms displacements.
    modes = [f for job in g.frequencies for f in job]
    # With the five-decimal blocks before the ordinary ones, pymatgen counts
    # the modes of the first five-decimal block and then those of each
    # ordinary block after the first, so one or two empty modes (no value at
    # all) follow the last one when there are four or more.
    empty = 0
    while modes and modes[-1]["frequency"] is None and not modes[-1]["mode"]:
        modes.pop()
        empty += 1
    return {"geoms": [([s.Z for s in mol.species], mol.cart_coords.tolist())
                      for mol in g.structures],
            "freqs": [f["frequency"] for f in modes],
            "ints": [f["IR_intensity"] for f in modes],
            "rmass": [f["r_mass"] for f in modes],
            "disps": [[f["mode"][3 * i:3 * i + 3] for i in range(len(f["mode"]) // 3)]
                      for f in modes],
            "charge": g.charge, "mult": g.spin_multiplicity, "empty": empty}


READERS = {"cclib": read_cclib, "openbabel": read_openbabel, "jmol": read_jmol, "ase": read_ase,
           "pymatgen": read_pymatgen}


def available(reader):
    try:
        if reader == "cclib":
            import cclib  # noqa: F401
        elif reader == "openbabel":
            from openbabel import openbabel  # noqa: F401
        elif reader == "ase":
            import ase.io  # noqa: F401
        elif reader == "pymatgen":
            import pymatgen.io.gaussian  # noqa: F401
        elif reader == "jmol":
            if not shutil.which("java") or not os.path.isfile(JMOLDATA):
                return "java or %s not found" % JMOLDATA
    except ImportError as e:
        return "%s (python %s)" % (e, sys.executable)
    return None


# ---- comparison ----

def compare(ref, got, reader, hpmodes=False):
    errs = []

    def close(what, a, b, tol):
        if len(a) != len(b):
            errs.append("%s: %d values, expected %d: %s" % (what, len(b), len(a), b))
            return
        for i, (x, y) in enumerate(zip(a, b)):
            if isinstance(x, list):
                close("%s[%d]" % (what, i), x, y, tol)
            elif abs(x - y) > tol:
                errs.append("%s[%d]: %r, expected %r" % (what, i, y, x))

    nums, coords = ref["geoms"][0]
    if not got["geoms"]:
        errs.append("no geometry")
    for g, geom in enumerate(got["geoms"]):
        gn, gc = geom[0], geom[1]
        if reader == "jmol" and geom[2:] == ("Input",) and ref["cell"]:
            # Jmol's Gaussian reader knows no translation vectors: the cell
            # rows (atomic number -2) of the input table become three atoms
            # of element 0 there. Its other models hold the atoms only.
            nums, coords = nums + [0, 0, 0], coords + ref["cell"]
        else:
            nums, coords = ref["geoms"][0]
        if list(gn) != nums:
            errs.append("geometry %d: atomic numbers %s, expected %s" % (g, list(gn), nums))
        else:
            close("geometry %d coordinates" % g, coords, gc, TOL["coord"])
    if reader != "ase":  # ASE's reader gives the geometry only
        close("frequencies", ref["freqs"], got["freqs"], TOL["freq"])
        close("intensities", ref["ints"], got["ints"], TOL["int"])
        disp = HP_DISP.get(reader, TOL["disp"]) if hpmodes else TOL["disp"]
        close("displacements", ref["disps"], got["disps"], disp)
    if "rmass" in got:
        close("reduced masses", ref["rmass"], got["rmass"], TOL["rmass"])
    for key in ("charge", "mult"):
        if key in got and got[key] != ref[key]:
            errs.append("%s %r, expected %r" % (key, got[key], ref[key]))
    if "empty" in got:
        n = len(ref["freqs"])
        want = max(0, min(5, n) - 3) if hpmodes else 0
        if got["empty"] != want:
            errs.append("%d empty modes after the last, expected %d" % (got["empty"], want))
    if "cell" in got or ref["cell"] is not None:
        if ref["cell"] is None:
            errs.append("a cell that the Molden file does not have: %s" % got["cell"])
        elif "cell" in got:
            close("cell", ref["cell"], got["cell"], TOL["coord"])
    return errs


def option_value(opts, name, default):
    """The integer of --name=N or --name N in opts, else default."""
    value = default
    for a, b in zip(opts, opts[1:] + [""]):
        if a.startswith(name + "="):
            value = int(a[len(name) + 1:])
        elif a == name:
            value = int(b)
    return value


def check(reader, quorel, molden, opts):
    """Convert molden with quorel and opts, read the output back with the
    reader: ("ok" | "ok+empty" | "rejected" | "misread" | "quorel failed",
    message); "ok+empty": every value agrees, and the reader added the empty
    modes that it adds to Gaussian's own five-decimal output."""
    hpmodes = "--hpmodes" in opts
    name = os.path.basename(molden)
    with tempfile.TemporaryDirectory(prefix="quorel-readers-") as tmp:
        src = os.path.join(tmp, "input.molden")
        shutil.copyfile(molden, src)
        run = subprocess.run([quorel] + opts + [src], capture_output=True, text=True)
        out = os.path.join(tmp, "input_fake.out")
        if run.returncode != 0 or not os.path.isfile(out):
            return "quorel failed", "quorel failed on %s (status %d):\n%s%s" % (
                name, run.returncode, run.stdout, run.stderr)
        # The unit of [INT]: as the option says, else as the program's note
        # says it decided.
        km = "--int-unit=km/mol" in opts or any(
            a == "--int-unit" and b == "km/mol" for a, b in zip(opts, opts[1:])) or \
            "[INT] read as km/mol (" in run.stderr
        ref = molden_reference(molden, km)
        ref["charge"], ref["mult"] = option_value(opts, "--charge", 0), option_value(
            opts, "--multiplicity", 1)
        try:
            got = READERS[reader](out)
        except Exception as e:
            return "rejected", "%s could not read the output of %s: %s: %s" % (
                reader, name, type(e).__name__, e)
        errs = compare(ref, got, reader, hpmodes)
    if errs:
        return "misread", "%s misread the output of %s:\n%s" % (
            reader, name, "\n".join("  " + e for e in errs[:40]))
    said = "%s read %s back: %d atoms, %d modes" % (
        reader, name, len(ref["geoms"][0][0]), len(ref["freqs"]))
    if got.get("empty"):
        return "ok+empty", said + ", and %d empty modes after them" % got["empty"]
    return "ok", said


def skip_or_fail(reader):
    """None when the reader is there; else the exit status, with a message."""
    missing = available(reader)
    if not missing:
        return None
    if os.environ.get("CI") == "true":
        print("FAIL: reader %s is missing in CI: %s" % (reader, missing))
        return 1
    print("SKIP: reader %s is not installed: %s (Debian: python3-cclib openbabel "
          "python3-openbabel python3-ase jmol python3-pymatgen; .ci/install.d/10-readers.sh)"
          % (reader, missing))
    return SKIP


def main():
    reader, quorel, molden, opts = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    status = skip_or_fail(reader)
    if status is not None:
        return status
    result, message = check(reader, quorel, molden, opts)
    good = result.startswith("ok")
    print(("OK: " if good else "FAIL: ") + message)
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
