#!/usr/bin/env python3
"""Convert every Molden file under a folder with --compat (and the options
given) and read each result back with every reader, as readback.py does
for one file: for Molden files that may not be copied into the project.

usage: samples.py QUOREL DIR [quorel options...]
The [INT] unit of each file is the one the program decides for it (the
default, --int-unit=auto) and names in its note, unless an option gives one. Prints
one line per file and reader; exits 1 when a reader disagrees with a file
that converts, 77 when a reader is missing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readback  # noqa: E402


def molden_files(top):
    for root, _, names in sorted(os.walk(top)):
        for n in sorted(names):
            path = os.path.join(root, n)
            with open(path, encoding="latin-1") as f:
                text = f.read()
            labels = [l.strip().split("]")[0] + "]" for l in text.splitlines()
                      if l.strip().startswith("[")]
            if "[FR-NORM-COORD]" in labels and "[FREQ]" in labels:
                yield path


def main():
    quorel, top, opts = sys.argv[1], sys.argv[2], sys.argv[3:]
    for reader, _ in readback.READERS.items():
        status = readback.skip_or_fail(reader)
        if status is not None:
            return status
    bad = 0
    for path in molden_files(top):
        name = os.path.relpath(path, top)
        for reader in readback.READERS:
            try:
                result, message = readback.check(reader, quorel, path,
                                                 ["--compat"] + opts)
            except Exception as e:  # the reference reading of readback.py
                print("NO REFERENCE: %s: %s: %s" % (name, type(e).__name__, e))
                break
            if result == "quorel failed":
                print("NOT CONVERTED: %s: %s" % (name, message.splitlines()[-1]))
                break
            good = result.startswith("ok")
            bad += not good
            print("%s %s: %s" % ("OK" if good else "FAIL", name, message))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
