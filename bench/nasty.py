#!/usr/bin/env python3
"""Writes a Molden file whose values take every route of the number reader
and the F fields: exponents of every letter, commas, many digits, ties,
field overflows, signs, tabs and CR ends.   nasty.py SEED > file.molden"""
import random
import sys

random.seed(int(sys.argv[1]))
atom_count, mode_count = 40, 60
odd = ["0.125", "-0.125", "0.375", "-0.005", "0.005", "9999.995", "-999.995", "99999.99",
       "-0.0", "+.5", "5.", "-.25", "0.000000", "-0.000000", "1234567.1",
       "0.1234567890123456", "123456789012345", "1234567890123456"]


def val():
    r = random.random()
    x = random.uniform(-1, 1) * random.choice([1, 1, 1, 10, 1000, 1e5])
    if r < 0.3: return "%.6f" % x
    if r < 0.4: return "%.2f" % x
    if r < 0.45: return "%.3f" % (random.randint(-8000, 8000) / 8000)
    if r < 0.5: return "%.17g" % x
    if r < 0.55: return "%.6E" % x
    if r < 0.6: return ("%.6e" % x).replace("e", random.choice("dD"))
    if r < 0.65: return random.choice(odd)
    if r < 0.7: return "%.6f," % x
    if r < 0.75: return "%d" % int(x)
    if r < 0.8: return "+%.6f" % abs(x)
    if r < 0.85: return "%.15f" % x
    return "%.6f" % x


out = ["[Molden Format]", "[Atoms] Angs"]
for a in range(atom_count):
    out.append("C %d 6 %s %s %s" % (a + 1, val(), val(), val()))
out.append("[FREQ]")
for i in range(mode_count):
    out.append(val() if i > 3 else "0.0")
out.append("[FR-NORM-COORD]")
for i in range(mode_count):
    out.append("vibration %d" % (i + 1))
    line = []
    for _ in range(3 * atom_count):
        line.append(val())
        if random.random() < 0.3:
            out.append(random.choice(["  ", "\t", " ", ""]) + random.choice([" ", "\t", "  "]).join(line)
                       + random.choice(["", " ", "\t", "\r"]))
            line = []
    if line:
        out.append(" ".join(line))
out.append("[INT]")
for i in range(mode_count):
    out.append(val())
sys.stdout.write("\n".join(out) + "\n")
