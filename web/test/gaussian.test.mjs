// The page's reading of the program's output (web/gaussian.js) on golden
// outputs: atoms and cell vectors, frequencies and intensities (overflowed
// fields, no [INT]), one mode's displacements.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { readOutput, displacements, readThermo } from "../gaussian.js";

const cases = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../tests/cases");
const out = (c, n) => readOutput(fs.readFileSync(path.join(cases, c, "out", n), "latin1"));

test("atoms, cell and modes of the golden outputs", () => {
  const rows = [
    // case, file, atomic numbers, cell vectors, frequencies, intensities
    [
      "co2_example",
      "co2_fake.out",
      [6, 8, 8],
      [],
      [655.4321, 655.4321, 1381.205, 2401.7788],
      [30.1234, 30.1234, 0, 612.3456],
    ],
    [
      "cell_one_atom",
      "c_fake.out",
      [6],
      [
        [5, 0, 0],
        [0, 5, 0],
        [0, 0, 5],
      ],
      [100],
      null,
    ],
    [
      "compat_cell",
      "c_fake.out",
      [6, 8],
      [
        [5, 0, 0],
        [0, 5, 0],
        [0, 0, 5],
      ],
      [100, 200],
      [974.8554, 1949.7108],
    ],
    ["no_int", "w_fake.out", null, [], null, [0, 0, 0]],
    [
      "overflow_warning",
      "wide_fake.out",
      [8, 1, 1],
      [],
      [1648.2301, NaN, 3945.7012],
      [77.9884, 1.9497, 19.4971],
    ],
    ["negative_frequency", "m_fake.out", null, [], [-250.5, 300], null],
  ];
  for (const [c, n, ans, cell, freqs, irs] of rows) {
    const v = out(c, n);
    if (ans)
      assert.deepEqual(
        v.atoms.map((a) => a.an),
        ans,
        c,
      );
    assert.deepEqual(v.cell, cell, c);
    if (freqs)
      assert.deepEqual(
        v.modes.map((m) => m.freq),
        freqs,
        c,
      );
    if (irs)
      assert.deepEqual(
        v.modes.map((m) => m.ir),
        irs,
        c,
      );
  }
  assert.deepEqual(out("co2_example", "co2_fake.out").atoms[1].xyz, [0, 0, 1.159956]);
  // Reduced masses and force constants where the layout has them; the
  // blocks of five modes of --hpmodes are not read as modes.
  const hp = out("rmass_openmolcas", "openmolcas-rmass_fake.out");
  assert.deepEqual(
    hp.modes.map((m) => [m.freq, m.rmass, m.frc]),
    [
      [-15.2017, 1.1523, 0],
      [8.7054, 1.0412, 0],
      [1622.0543, 1.0826, 0],
      [3725.9421, 1.0452, 0],
      [3836.4683, 1.0823, 0],
    ],
  );
  assert.deepEqual(
    out("co2_example", "co2_fake.out").modes.map((m) => [m.rmass, m.frc]),
    Array(4).fill([null, null]),
  );
});

test("one mode's displacements, from its block and column", () => {
  const text = fs.readFileSync(path.join(cases, "co2_example/out/co2_fake.out"), "latin1");
  const v = readOutput(text);
  assert.deepEqual([...displacements(text, v.modes[1], 3)], [0.88, 0, 0, -0.33, 0, 0, -0.33, 0, 0]);
  assert.deepEqual([...displacements(text, v.modes[3], 3)], [0, 0, 0.88, 0, 0, -0.33, 0, 0, -0.33]);
});

test("the thermochemistry summary: as the program writes it, and a Gaussian job's", () => {
  const text = fs.readFileSync(path.join(cases, "co2_example/out/co2_fake.out"), "latin1");
  assert.deepEqual(readThermo(text), {
    temperature: 0,
    pressure: 0,
    zeroPoint: 0,
    energy: 0,
    enthalpy: 0,
    gibbs: 0,
    entropy: null,
  });
  // Lines in the layout of a Gaussian job's summary with its table (the values made up).
  const g16 = [
    " Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.",
    " Zero-point correction=                           0.023153 (Hartree/Particle)",
    " Thermal correction to Energy=                    0.025988",
    " Thermal correction to Enthalpy=                  0.026932",
    " Thermal correction to Gibbs Free Energy=         0.005514",
    " Sum of electronic and zero-point Energies=            -74.942555",
    "                     E (Thermal)             CV                S",
    "                      KCal/Mol        Cal/Mol-Kelvin    Cal/Mol-Kelvin",
    " Total                   16.307              6.009             45.078",
  ].join("\r\n");
  assert.deepEqual(readThermo("x\r\n" + g16 + "\r\n"), {
    temperature: 298.15,
    pressure: 1,
    zeroPoint: 0.023153,
    energy: 0.025988,
    enthalpy: 0.026932,
    gibbs: 0.005514,
    entropy: 45.078,
  });
  assert.equal(readThermo(" Frequencies --\r\n"), null);
});
