// Translations and rotations told from vibrations (web/modes.js) by the
// count of vibrations a molecule has: tables of molecules and cells, and
// an OpenMolcas file that lists two rotations with its vibrations, read
// from the program's golden output.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { isLinear, vibrationCount, rigidModes, firstVibration } from "../modes.js";
import { readOutput } from "../gaussian.js";

const cases = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../tests/cases");
const water = [
  [0, 0, 0.119],
  [0, 0.757, -0.476],
  [0, -0.757, -0.476],
];
const co2 = [
  [0, 0, 0],
  [0, 0, 1.16],
  [0, 0, -1.16],
];
// HCCH along a tilted line, and one bent by 0.01 Angstrom.
const acetylene = [0, 1.06, 2.26, 3.32].map((t) => [0.6 * t, 0.8 * t, 2]);
const bent = acetylene.map((p, i) => (i === 2 ? [p[0] + 0.008, p[1] - 0.006, p[2]] : p));

test("the number of vibrations", () => {
  for (const [what, xyz, cell, count, linear] of [
    ["one atom", [[1, 2, 3]], false, 0, true],
    [
      "two atoms",
      [
        [0, 0, 0],
        [0, 0, 1.1],
      ],
      false,
      1,
      true,
    ],
    ["water", water, false, 3, false],
    ["CO2", co2, false, 4, true],
    ["acetylene on a tilted line", acetylene, false, 7, true],
    ["acetylene bent by 0.01 A", bent, false, 6, false],
    ["water in a cell", water, true, 6, false],
    ["one atom in a cell", [[0, 0, 0]], true, 0, true],
    ["no atoms", [], false, 0, true],
  ]) {
    assert.equal(vibrationCount(xyz, cell), count, what);
    assert.equal(isLinear(xyz), linear, what);
  }
});

test("the extra modes of smallest frequency are the rigid motions", () => {
  const m = (...f) => f.map((freq) => ({ freq }));
  for (const [what, modes, xyz, cell, rigid] of [
    ["water, vibrations only", m(1600, 3700, 3800), water, false, []],
    [
      "water, all nine",
      m(-0.3, 0.1, 0.2, -12, 15, 20, 1600, 3700, 3800),
      water,
      false,
      [0, 1, 2, 3, 4, 5],
    ],
    [
      "water away from a minimum: a large imaginary rotation",
      m(-150, -20, 8, 1600, 3700, 3800, 0.5),
      water,
      false,
      [0, 1, 2, 6],
    ],
    [
      "an imaginary vibration larger than the rigid motions",
      m(-900, -20, 8, 1600, 3700, 0.5),
      water,
      false,
      [1, 2, 5],
    ],
    [
      "CO2 with its five rigid motions",
      m(0.1, 0.2, 0.3, 1, 2, 655, 655, 1381, 2401),
      co2,
      false,
      [0, 1, 2, 3, 4],
    ],
    [
      "water in a cell: three translations",
      m(0.01, 0.02, 0.03, 90, 300, 500, 1600, 3700, 3800),
      water,
      true,
      [0, 1, 2],
    ],
    [
      "a field that overflowed is never the smallest",
      m(NaN, 1, 2, 3, 3700, 3800, 4, 5, 1600),
      water,
      false,
      [1, 2, 3, 6, 7, 8],
    ],
    ["more modes than 3N: not guessed at", m(...Array(10).fill(100)), water, false, []],
  ])
    assert.deepEqual(
      [...rigidModes(modes, xyz, cell)].sort((a, b) => a - b),
      rigid.sort((a, b) => a - b),
      what,
    );
});

test("an OpenMolcas file's two rotations are marked and its first vibration comes first", () => {
  const v = readOutput(
    fs.readFileSync(path.join(cases, "rmass_openmolcas/out/openmolcas-rmass_fake.out")),
  );
  assert.deepEqual(
    v.modes.map((m) => m.freq),
    [-15.2017, 8.7054, 1622.0543, 3725.9421, 3836.4683],
  );
  const rigid = rigidModes(
    v.modes,
    v.atoms.map((a) => a.xyz),
    v.cell.length === 3,
  );
  assert.deepEqual([...rigid].sort(), [0, 1]);
  assert.equal(firstVibration(v.modes, rigid), 2);
  assert.equal(firstVibration(v.modes, new Set()), 0);
  assert.equal(firstVibration([], new Set()), 0);
});
