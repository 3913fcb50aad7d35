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
// File n that case c leaves: in its out/, or shared (its "outputs" file
// names it: "FILE" or "FILE NAME", a file of tests/outputs).
function outputPath(c, n) {
  const own = path.join(cases, c, "out", n);
  if (fs.existsSync(own)) return own;
  for (const l of fs.readFileSync(path.join(cases, c, "outputs"), "utf8").split("\n")) {
    const [file, name] = l.split(" ");
    if ((name || file) === n) return path.join(cases, "../outputs", file);
  }
  throw new Error(`case ${c} leaves no ${n}`);
}
const out = (c, n) => readOutput(fs.readFileSync(outputPath(c, n)));

test("atoms, cell and modes of the golden outputs", () => {
  const cube = [
    [5, 0, 0],
    [0, 5, 0],
    [0, 0, 5],
  ];
  // prettier-ignore
  const rows = [
    // case, file, atomic numbers, cell vectors, frequencies, intensities
    ["co2_example", "co2_fake.out", [6, 8, 8], [], [655.4321, 655.4321, 1381.205, 2401.7788], [30.1234, 30.1234, 0, 612.3456]],
    ["cell_one_atom", "c_fake.out", [6], cube, [100], null],
    ["compat_cell", "c_fake.out", [6, 8], cube, [100, 200], [974.8554, 1949.7108]],
    ["no_int", "w_fake.out", null, [], null, [0, 0, 0]],
    ["overflow_warning", "wide_fake.out", [8, 1, 1], [], [1648.2301, NaN, 3945.7012], [77.9884, 1.9497, 19.4971]],
    ["negative_frequency", "m_fake.out", null, [], [-250.5, 300], null],
  ];
  const field = (list, key) => list.map((x) => x[key]);
  for (const [c, n, ans, cell, freqs, irs] of rows) {
    const v = out(c, n);
    if (ans) assert.deepEqual(field(v.atoms, "an"), ans, c);
    assert.deepEqual(v.cell, cell, c);
    if (freqs) assert.deepEqual(field(v.modes, "freq"), freqs, c);
    if (irs) assert.deepEqual(field(v.modes, "ir"), irs, c);
  }
  assert.deepEqual(out("co2_example", "co2_fake.out").atoms[1].xyz, [0, 0, 1.159956]);
});

test("one mode's displacements, from its block and column", () => {
  const text = fs.readFileSync(outputPath("co2_example", "co2_fake.out"));
  const v = readOutput(text);
  assert.deepEqual([...displacements(text, v.modes[1], 3)], [0.88, 0, 0, -0.33, 0, 0, -0.33, 0, 0]);
  assert.deepEqual([...displacements(text, v.modes[3], 3)], [0, 0, 0.88, 0, 0, -0.33, 0, 0, -0.33]);
});

// An output longer than the engine's longest string (2**29 - 24 characters
// in V8), made as the program writes a large molecule: 1000 atoms, blocks
// of three modes whose atom rows make up most of the bytes. The blocks
// before the last are one block repeated; the last has one mode, at the
// far end, with displacements of its own.
test("an output over 512 MiB: its atoms, every mode, the last mode's displacements", () => {
  const atoms = 1000;
  const fixed = (v, w, d) => v.toFixed(d).padStart(w);
  const fields = (label, values) =>
    label + values.map((v) => fixed(v, 12, 4)).join(" ".repeat(11)) + "\r\n";
  const row = (a, values) =>
    `${String(a + 1).padStart(6)}   6  ` + values.map((v) => fixed(v, 7, 2)).join("") + "\r\n";
  const rule = " " + "-".repeat(69) + "\r\n";
  let head = " \r\n                         Standard orientation:\r\n" + rule;
  head += " Center     Atomic      Atomic             Coordinates (Angstroms)\r\n";
  head += " Number     Number       Type             X           Y           Z\r\n" + rule;
  for (let a = 0; a < atoms; ++a)
    head += `${String(a + 1).padStart(7)}          6           0    ${[a, -a / 2, 0.5].map((v) => fixed(v, 12, 6)).join("")}\r\n`;
  head += rule + " \r\n";
  const block = (numbers, freqs, irs, disp) => {
    let b = numbers.map((n) => String(n).padStart(22)).join("") + "\r\n";
    b += numbers.map(() => "A".padStart(22)).join("") + "\r\n";
    b += fields(" Frequencies --", freqs) + fields(" IR Inten    --", irs);
    b += "  Atom  AN" + "      X      Y      Z  ".repeat(numbers.length) + "\r\n";
    for (let a = 0; a < atoms; ++a) b += row(a, disp(a));
    return b;
  };
  const repeated = Buffer.from(
    block([1, 2, 3], [100, 200, 300], [1, 2, 3], () => [0.1, 0, 0, 0, 0.2, 0, 0, 0, 0.3]),
    "latin1",
  );
  const count = Math.ceil(2 ** 29 / repeated.length);
  const last = Buffer.from(
    block([3 * count + 1], [4321.5], [99.25], (a) => [(a % 7) / 100, ((a % 5) - 2) / 100, 0.01]) +
      " \r\n Normal termination of Gaussian\r\n",
    "latin1",
  );
  const headBytes = Buffer.from(head, "latin1");
  const bytes = Buffer.allocUnsafe(headBytes.length + count * repeated.length + last.length);
  headBytes.copy(bytes, 0);
  bytes.fill(repeated, headBytes.length, headBytes.length + count * repeated.length);
  last.copy(bytes, headBytes.length + count * repeated.length);
  assert.ok(bytes.length > 2 ** 29, "longer than one string can be");

  const v = readOutput(bytes);
  assert.equal(v.atoms.length, atoms);
  assert.deepEqual(v.atoms[999], { an: 6, xyz: [999, -499.5, 0.5] });
  assert.equal(v.modes.length, 3 * count + 1);
  assert.deepEqual(
    v.modes.slice(3 * count - 3, 3 * count).map((m) => [m.freq, m.ir]),
    [
      [100, 1],
      [200, 2],
      [300, 3],
    ],
  );
  const end = v.modes[3 * count];
  assert.deepEqual([end.freq, end.ir], [4321.5, 99.25]);
  assert.ok(end.rows > 2 ** 29);
  const d = displacements(bytes, end, atoms);
  for (const a of [0, 1, 500, 999])
    assert.deepEqual(
      [...d.subarray(3 * a, 3 * a + 3)],
      [(a % 7) / 100, ((a % 5) - 2) / 100, 0.01],
      `atom ${a + 1}`,
    );
  assert.deepEqual(
    [...displacements(bytes, v.modes[3 * count - 2], atoms).subarray(0, 3)],
    [0, 0.2, 0],
  );
});

test("reduced masses and force constants where the layout has them; the --hpmodes blocks are not modes", () => {
  const hp = out("rmass_openmolcas", "openmolcas-rmass_fake.out");
  // prettier-ignore
  assert.deepEqual(hp.modes.map((m) => [m.freq, m.rmass, m.frc]), [[-15.2017, 1.1523, 0.0002], [8.7054, 1.0412, 0], [1622.0543, 1.0826, 1.6783], [3725.9421, 1.0452, 8.5493], [3836.4683, 1.0823, 9.3855]]);
  assert.deepEqual(
    out("co2_example", "co2_fake.out").modes.map((m) => [m.rmass, m.frc]),
    Array(4).fill([null, null]),
  );
});

test("the thermochemistry summary: as the program writes it, and in a Gaussian job's layout", () => {
  const co2 = fs.readFileSync(outputPath("co2_example", "co2_fake.out"));
  const zero = readThermo(co2);
  assert.equal(zero.temperature, 0);
  assert.equal(zero.zeroPoint, 0);
  // Searched from the last frequency block, as the page does: the same.
  assert.deepEqual(readThermo(co2, readOutput(co2).modes.at(-1).rows), zero);
  assert.equal(readThermo(co2, co2.length - 10), null);
  // Lines in the layout of a Gaussian job's summary with its table (the values made up).
  const g = [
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
  assert.deepEqual(readThermo(Buffer.from("x\r\n" + g + "\r\n", "latin1")), {
    temperature: 298.15,
    pressure: 1,
    zeroPoint: 0.023153,
    energy: 0.025988,
    enthalpy: 0.026932,
    gibbs: 0.005514,
    entropy: 45.078,
  });
  assert.equal(readThermo(Buffer.from(" Frequencies --\r\n")), null);
});
