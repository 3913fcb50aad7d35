// The names of files that share one (rows and downloads told apart), the
// "download all" archive read back by a reader written here (with node's
// zlib for the inflating and the CRC), and the animated GIF walked block
// by block and its first frame decoded by an LZW decoder written here.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { distinguish, rowLabels, downloadNames, foldersOf } from "../names.js";
import { crc32, zipParts } from "../zip.js";
import { encodeGif } from "../gif.js";
import { loopPhases, loopTiming } from "../animation.js";
import { unzip, walkGif, lzwDecode } from "./readers.mjs";

test("files of one name are told apart by the shortest end of their folders, else by number", () => {
  const rows = [
    // [name, path] of each file, then the labels expected.
    [[["a.mol", ""]], ["a.mol"]],
    [
      [
        ["w-VIBRATIONS-1.mol", "run1/w-VIBRATIONS-1.mol"],
        ["w-VIBRATIONS-1.mol", "run2/w-VIBRATIONS-1.mol"],
        ["b.mol", "run1/b.mol"],
      ],
      ["run1/w-VIBRATIONS-1.mol", "run2/w-VIBRATIONS-1.mol", "b.mol"],
    ],
    [
      [
        ["x.mol", "/a/calc/x.mol"],
        ["x.mol", "/b/calc/x.mol"],
        ["x.mol", "/b/other/x.mol"],
      ],
      ["a/calc/x.mol", "b/calc/x.mol", "other/x.mol"],
    ],
    [
      [
        ["x.mol", ""],
        ["x.mol", ""],
        ["y.mol", ""],
        ["x.mol", ""],
      ],
      ["x.mol (1)", "x.mol (2)", "y.mol", "x.mol (3)"],
    ],
    // The same folder twice (the same file dropped again), and one with none.
    [
      [
        ["x.mol", "d/x.mol"],
        ["x.mol", "d/x.mol"],
        ["x.mol", "e/x.mol"],
        ["x.mol", ""],
      ],
      ["x.mol (1)", "x.mol (2)", "e/x.mol", "x.mol (3)"],
    ],
    // A folder that is the end of another's path does not tell them apart.
    [
      [
        ["x.mol", "calc/x.mol"],
        ["x.mol", "a/calc/x.mol"],
      ],
      ["x.mol (1)", "a/calc/x.mol"],
    ],
  ];
  for (const [files, labels] of rows)
    assert.deepEqual(
      rowLabels(files.map(([name, p]) => ({ name, path: p }))),
      labels,
      JSON.stringify(files),
    );
  assert.deepEqual(foldersOf("/a/b/c.mol"), ["a", "b"]);
  assert.deepEqual(distinguish([{ key: "k", folders: [] }]), [{}]);
});

test("downloads get distinct names, also when different inputs give one output name", () => {
  const rows = [
    [
      [
        ["x_fake.out", "r1/x.mol"],
        ["x_fake.out", "r2/x.mol"],
      ],
      ["r1_x_fake.out", "r2_x_fake.out"],
    ],
    [
      [
        ["x_fake.out", "/a/b/x.mol"],
        ["x_fake.out", "/c/b/x.mol"],
      ],
      ["a_b_x_fake.out", "c_b_x_fake.out"],
    ],
    // x.mol and x.molden both give x_fake.out.
    [
      [
        ["x_fake.out", ""],
        ["x_fake.out", ""],
        ["y_fake.out", ""],
      ],
      ["x (1)_fake.out", "x (2)_fake.out", "y_fake.out"],
    ],
    // A made name that is already another file's own moves on.
    [
      [
        ["x (1)_fake.out", ""],
        ["x_fake.out", ""],
        ["x_fake.out", ""],
      ],
      ["x (1)_fake.out", "x (2)_fake.out", "x (3)_fake.out"],
    ],
    [
      [
        ["out", ""],
        ["out", ""],
      ],
      ["out (1)", "out (2)"],
    ],
  ];
  for (const [files, names] of rows) {
    const got = downloadNames(files.map(([outName, p]) => ({ outName, path: p })));
    assert.deepEqual(got, names);
    assert.equal(new Set(got).size, got.length);
  }
});

test("CRC-32 of the check string and of random bytes, as zlib computes it", () => {
  assert.equal(crc32(new TextEncoder().encode("123456789")), 0xcbf43926);
  const r = new Uint8Array(100003).map((_, i) => (i * 2654435761) >>> 24);
  assert.equal(crc32(r), zlib.crc32(r));
  assert.equal(crc32(new Uint8Array(0)), 0);
});

test("the archive of every output: names, bytes, dates, stored or deflated", async () => {
  const text = Buffer.from(" Frequencies --    655.4321\r\n".repeat(2000), "latin1");
  const entries = [
    { name: "run1_w-VIBRATIONS-1_fake.out", bytes: new Uint8Array(text) },
    { name: "Ürün (2)_fake.out", bytes: new Uint8Array([0x20, 0xe9, 0x0d, 0x0a]) },
    { name: "empty_fake.out", bytes: new Uint8Array(0) },
  ];
  const date = new Date(2026, 11, 21, 22, 15, 30);
  for (const compress of [false, true]) {
    const buf = Buffer.concat(await zipParts(entries, { date, compress }));
    const got = unzip(buf);
    assert.deepEqual(
      got.map((e) => e.name),
      entries.map((e) => e.name),
    );
    got.forEach((e, i) => assert.ok(e.data.equals(Buffer.from(entries[i].bytes)), e.name));
    assert.deepEqual(
      got.map((e) => e.method),
      compress ? [8, 0, 0] : [0, 0, 0],
    );
    assert.ok(
      got.every(
        (e) =>
          e.flags === 0x0800 &&
          e.time === ((22 << 11) | (15 << 5) | 15) &&
          e.day === (((2026 - 1980) << 9) | (12 << 5) | 21),
      ),
    );
    if (compress) assert.ok(buf.length < text.length / 10);
    // Info-ZIP's unzip agrees, where there is one.
    if (fs.existsSync("/usr/bin/unzip")) {
      const f = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "quorel-zip-")), "all.zip");
      fs.writeFileSync(f, buf);
      const r = spawnSync("/usr/bin/unzip", ["-t", f]);
      assert.equal(r.status, 0, r.stdout.toString());
      fs.rmSync(path.dirname(f), { recursive: true });
    }
  }
  await assert.rejects(
    zipParts(Array(65536).fill({ name: "x", bytes: new Uint8Array(0) })),
    /at most 65535/,
  );
});

test("the animated GIF: every frame, its delay, a loop for ever, the first frame's pixels", () => {
  const [w, hh] = [40, 30];
  const { frames: count, delayMs } = loopTiming(1, 12);
  assert.deepEqual([count, delayMs], [13, 80]); // 1 s in whole 80 ms steps
  const phases = loopPhases(count);
  const frames = phases.map((p) => {
    // White, with a red square that moves with the phase.
    const f = new Uint8ClampedArray(w * hh * 4).fill(255);
    const x0 = Math.round(15 + 10 * p);
    for (let y = 10; y < 20; ++y)
      for (let x = x0; x < x0 + 8; ++x) f.set([220, 30, 40, 255], 4 * (y * w + x));
    return f;
  });
  const g = walkGif(encodeGif(frames, w, hh, delayMs));
  assert.deepEqual([g.width, g.height, g.loop, g.frames.length], [w, hh, 0, count]);
  assert.ok(g.frames.every((f) => f.w === w && f.h === hh && f.delay === delayMs));
  const idx = lzwDecode(g.frames[0].lzw, g.frames[0].minCode, w * hh);
  assert.equal(idx.length, w * hh);
  const colour = (i) => [...g.palette.subarray(3 * idx[i], 3 * idx[i] + 3)];
  const near = (c, want) => c.every((v, k) => Math.abs(v - want[k]) <= 8);
  assert.ok(near(colour(0), [255, 255, 255]), `corner ${colour(0)}`);
  assert.ok(near(colour(15 * w + 18), [220, 30, 40]), `square ${colour(15 * w + 18)}`);
  assert.ok(near(colour(15 * w + 14), [255, 255, 255]));
});

test("one loop of the vibration ends where it begins", () => {
  const p = loopPhases(8);
  assert.equal(p.length, 8);
  assert.equal(p[0], 0);
  assert.ok(Math.abs(p[2] - 1) < 1e-12 && Math.abs(p[6] + 1) < 1e-12);
  // The step from the last frame to the first is one ordinary step.
  assert.ok(Math.abs(p[7] - p[0] - (p[0] - p[1])) < 1e-12);
});
