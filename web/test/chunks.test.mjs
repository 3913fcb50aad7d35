// An output read as the blocks the program wrote it in (web/chunks.js):
// the same bytes, positions and lines as the joined output, wherever the
// blocks end, and the page's reading of it (web/gaussian.js) the same.
//   node --test web/test/chunks.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chunkedBytes } from "../chunks.js";
import { blobOf } from "../convert.js";
import { readOutput, displacements } from "../gaussian.js";

const tests = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../tests");
// The outputs of golden cases: their own (out/) or shared (tests/outputs).
const golden = (c, n) => {
  const own = path.join(tests, "cases", c, "out", n);
  return new Uint8Array(fs.readFileSync(fs.existsSync(own) ? own : path.join(tests, "outputs", n)));
};

// A small generator of its own, so that a failure can be run again.
function random(seed) {
  return () => (seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32;
}

// The bytes cut at the given places (empty blocks included where two
// places meet).
function cut(bytes, places) {
  const blocks = [];
  let from = 0;
  for (const p of [...places].sort((a, b) => a - b)) {
    blocks.push(bytes.slice(from, p));
    from = p;
  }
  blocks.push(bytes.slice(from));
  return blocks;
}

test("at, indexOf and subarray as on the joined bytes, for blocks cut anywhere", () => {
  const rand = random(7);
  const bytes = golden("co2_example", "co2_fake.out");
  const n = bytes.length;
  for (let round = 0; round < 200; ++round) {
    const k = Math.floor(rand() * 12);
    const places = Array.from({ length: k }, () => Math.floor(rand() * (n + 1)));
    if (round === 0) places.push(0, 0, n); // empty blocks at both ends
    const c = chunkedBytes(cut(bytes, places));
    assert.equal(c.length, n);
    for (let q = 0; q < 40; ++q) {
      const i = Math.floor(rand() * n);
      assert.equal(c.at(i), bytes[i], `at(${i})`);
      for (const b of [10, 13, 32, 0x46, 0xff])
        assert.equal(c.indexOf(b, i), bytes.indexOf(b, i), `indexOf(${b}, ${i})`);
      const j = i + Math.floor(rand() * 200);
      assert.deepEqual([...c.subarray(i, j)], [...bytes.subarray(i, j)], `subarray(${i}, ${j})`);
    }
    assert.equal(c.at(-1), undefined);
    assert.equal(c.at(n), undefined);
    assert.equal(c.indexOf(10, n), -1);
    assert.equal(c.subarray(n, n + 5).length, 0);
  }
  assert.equal(chunkedBytes([]).length, 0);
  assert.equal(chunkedBytes([]).indexOf(10), -1);
});

test("the page's reading of an output in blocks is that of the whole", () => {
  const rand = random(11);
  for (const [c, n, atoms] of [
    ["co2_example", "co2_fake.out", 3],
    ["overflow_warning", "wide_fake.out", 3],
    ["compat_cell", "c_fake.out", 2],
    ["hpmodes_compat", "co2_fake.out", 3],
  ]) {
    const bytes = golden(c, n);
    const whole = readOutput(bytes);
    for (let round = 0; round < 30; ++round) {
      const places = Array.from({ length: 1 + Math.floor(rand() * 20) }, () =>
        Math.floor(rand() * bytes.length),
      );
      const blocks = chunkedBytes(cut(bytes, places));
      const v = readOutput(blocks);
      assert.deepEqual(v, whole, c);
      for (const m of v.modes)
        assert.deepEqual(displacements(blocks, m, atoms), displacements(bytes, m, atoms), c);
    }
  }
});

test("an output's blocks make a Blob of the same bytes, wherever they are cut", async () => {
  const rand = random(13);
  // Over 8 MiB, so that the copying buffer is filled and emptied several
  // times, with blocks that straddle its ends, empty ones and large ones.
  const bytes = new Uint8Array(21 * 2 ** 20 + 12345);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 7 + (i >> 13)) & 0xff;
  const places = Array.from({ length: 40 }, () => Math.floor(rand() * bytes.length));
  places.push(0, 0, 5, 5, bytes.length);
  const blocks = cut(bytes, places);
  const blob = blobOf(blocks, "text/plain");
  assert.equal(blob.type, "text/plain");
  assert.deepEqual(new Uint8Array(await blob.arrayBuffer()), bytes);
  // Each block's memory went as it was copied, where the engine can.
  if (ArrayBuffer.prototype.transfer) for (const b of blocks) assert.equal(b.length, 0);
  assert.equal((await blobOf([], "text/plain").arrayBuffer()).byteLength, 0);
});
