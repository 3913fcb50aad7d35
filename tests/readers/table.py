#!/usr/bin/env python3
"""Measure which readers read which layout: every input of cases.txt is
converted without --compat, with it, and with --compat --hpmodes, and read
back by each reader.

usage: table.py QUOREL [README]
Prints the table as Markdown. With README, also compares it with the table
between the "readers-table" markers there and exits 1 when they differ.
Exits 77 (skip) when a reader is missing, unless CI is "true".
"""
import os
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readback  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
NAMES = [("cclib", "cclib, `ccopen` and its Gaussian parser"),
         ("openbabel", "Open Babel, `g09` format"),
         ("jmol", "Jmol, Gaussian reader (JmolData, headless)"),
         ("ase", "ASE, `gaussian-out` format (geometry only)"),
         ("pymatgen", "pymatgen, `pymatgen.io.gaussian.GaussianOutput`")]
BEGIN, END = "<!-- readers-table begin -->", "<!-- readers-table end -->"
LAYOUTS = [("plain", [], "plain layout"), ("compat", ["--compat"], "`--compat` layout"),
           ("hpmodes", ["--compat", "--hpmodes"], "`--compat --hpmodes`")]


def cases():
    with open(os.path.join(ROOT, "tests", "readers", "cases.txt")) as f:
        return [line.split()[1:] for line in f if line.strip() and not line.startswith("#")]


def verdict(results):
    n = len(results)
    bad = {}
    for r in results:
        if not r.startswith("ok"):
            bad[r] = bad.get(r, 0) + 1
    if not bad:
        empty = sum(r == "ok+empty" for r in results)
        return "yes (%d of %d inputs%s)" % (
            n, n, "; %d with empty modes added after the last" % empty if empty else "")
    return "no: " + ", ".join("%s %d of %d" % (k, v, n) for k, v in sorted(bad.items()))


def run(job, quorel):
    reader, layout, c = job
    opts = dict((k, o) for k, o, _ in LAYOUTS)[layout] + c[1:]
    return readback.check(reader, quorel, os.path.join(ROOT, c[0]), opts)[0]


def measure(quorel):
    jobs = [(reader, layout, c) for reader, _ in NAMES for layout, _, _ in LAYOUTS
            for c in cases()]

    # Separate processes: the readers' libraries are not made to be used
    # from several threads at once.
    with ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        got = list(pool.map(run, jobs, [quorel] * len(jobs)))
    lines = ["| reader | " + " | ".join(t for _, _, t in LAYOUTS) + " |",
             "| --- |" + " --- |" * len(LAYOUTS)]
    for reader, title in NAMES:
        row = [title]
        for layout, _, _ in LAYOUTS:
            row.append(verdict([g for (r, lay, _), g in zip(jobs, got) if r == reader and lay == layout]))
        lines.append("| " + " | ".join(row) + " |")
    return lines


def main():
    quorel = sys.argv[1]
    for reader, _ in NAMES:
        status = readback.skip_or_fail(reader)
        if status is not None:
            return status
    table = measure(quorel)
    print("\n".join(table))
    if len(sys.argv) > 2:
        with open(sys.argv[2]) as f:
            text = f.read()
        if BEGIN not in text or END not in text:
            print("FAIL: %s has no table between %s and %s" % (sys.argv[2], BEGIN, END))
            return 1
        shown = [l for l in text.split(BEGIN)[1].split(END)[0].splitlines() if l.strip()]
        if shown != table:
            print("FAIL: the readers table in %s is not what the readers do; it shows:" % sys.argv[2])
            print("\n".join(shown))
            return 1
        print("OK: the readers table in %s matches" % sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
