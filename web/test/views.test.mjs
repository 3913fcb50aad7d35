// The scales of the molecule and spectrum views on a million atoms and
// modes, more than a call's arguments can carry (the stack overflows from
// about 125,000 in Chromium): each found in one pass, each checked against
// values placed where the formulas below put them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spreads } from "../molecule.js";
import { sticks, defaultRange } from "../ir.js";
import { tops } from "../figure.js";

const MANY = 1_000_000;

test("the atoms' spreads along x, y and z", () => {
  const atoms = Array.from({ length: MANY }, (_, i) => ({ an: 6, xyz: [i / 1000, 1, -i / 500] }));
  atoms[123_456].xyz[1] = 7.5;
  atoms[654_321].xyz[1] = -2.5;
  assert.deepEqual(spreads(atoms), [(MANY - 1) / 1000, 10, (MANY - 1) / 500]);
  assert.deepEqual(spreads([]), [0, 0, 0]);
  // An overflowed coordinate ("****", read as NaN) leaves its axis unknown.
  atoms[5].xyz[0] = NaN;
  assert.ok(Number.isNaN(spreads(atoms)[0]));
});

test("the spectrum's range and heights", () => {
  const modes = Array.from({ length: MANY }, (_, i) => ({ freq: 10 + (i % 3000), ir: i % 100 }));
  modes[777_777] = { freq: 4500, ir: 250 };
  modes[888_888] = { freq: NaN, ir: NaN }; // both overflowed
  const peaks = sticks(modes);
  assert.equal(peaks.length, MANY - 1);
  assert.deepEqual(defaultRange(peaks), { lo: 0, hi: 4600 });
  assert.deepEqual(tops(peaks, new Float64Array(MANY).fill(3)), { curveTop: 3, stickTop: 250 });
  assert.deepEqual(tops(peaks, Float64Array.of(1, 400.5, 2)), { curveTop: 400.5, stickTop: 250 });
  // Without a band, both are zero (the figure then draws its axes to 1).
  assert.deepEqual(tops(sticks([{ freq: -250, ir: 1 }]), new Float64Array(10)), {
    curveTop: 0,
    stickTop: 0,
  });
});
