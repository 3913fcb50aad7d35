// JCAMP-DX: the computed curve written as version 4.24 (X++(Y..Y)) and
// read back by a parser written here from the format's rules, not by the
// page's own reader; spectra of other programs read in every ASDF form;
// the experimental spectrum (JCAMP-DX or CSV) turned into wavenumbers and
// absorbance, and its clear refusals.
import { test } from "node:test";
import assert from "node:assert/strict";
import { jcampText, readJcamp } from "../jcamp.js";
import { readExperimental, fitTo, SpectrumError } from "../experimental.js";
import { spectrumData, Shape } from "../ir.js";
import { parseAffn } from "./readers.mjs";

test("the computed curve as JCAMP-DX 4.24, read back by an independent parser", () => {
  const modes = [
    { freq: 655.4321, ir: 30.1234 },
    { freq: 2401.7788, ir: 612.3456 },
  ];
  const d = spectrumData(modes, {
    factor: 1,
    shape: Shape.lorentzian,
    fwhm: 20,
    range: { lo: 400, hi: 4000 },
  });
  const text = jcampText({
    title: "co2.molden",
    origin: "Quorel",
    xs: d.xs,
    ys: d.ys,
    labels: [["PATH LENGTH", "1"]],
  });
  const r = parseAffn(text);
  assert.equal(r.first, "##TITLE=co2.molden");
  assert.equal(r.last, "##END=");
  for (const [k, v] of [
    ["JCAMP-DX", "4.24"],
    ["DATA TYPE", "INFRARED SPECTRUM"],
    ["XUNITS", "1/CM"],
    ["YUNITS", "ABSORBANCE"],
    ["XYDATA", "(X++(Y..Y))"],
    ["NPOINTS", "3601"],
    ["FIRSTX", "400"],
    ["LASTX", "4000"],
    ["PATH LENGTH", "1"],
    ["ORIGIN", "Quorel"],
    ["OWNER", ""],
  ])
    assert.equal(r.labels.get(k), v, k);
  const top = Math.max(...d.ys);
  d.ys.forEach((y, i) =>
    assert.ok(Math.abs(r.ys[i] - y) <= top * 1e-8, `point ${i}: ${r.ys[i]} for ${y}`),
  );
  near(Number(r.labels.get("FIRSTY")), d.ys[0], d.ys[0] * 1e-11);
  near(Number(r.labels.get("MAXY")), top, top * 1e-11);
  // And the page's own reader takes it back as well.
  const back = readJcamp(text);
  assert.equal(back.xs.length, 3601);
  assert.equal(back.xs[3600], 4000);
  near(back.ys[2002], d.ys[2002], top * 1e-8);
});

test("a long title keeps its line to 80 characters", () => {
  const r = parseAffn(jcampText({ title: "x".repeat(200), origin: "o", xs: [1, 2], ys: [0, 1] }));
  assert.equal(r.first, "##TITLE=" + "x".repeat(72));
});

test("a spacing that is not a whole number keeps the abscissas exact", () => {
  const xs = Array.from({ length: 7 }, (_, i) => 1000.25 + i * 0.5);
  const r = parseAffn(jcampText({ title: "t", origin: "o", xs, ys: xs.map((x) => x / 1000) }));
  r.xs.forEach((x, i) => near(x, xs[i], 1e-9));
});

function near(a, b, tol) {
  assert.ok(Math.abs(a - b) <= tol, `${a} is not ${b}`);
}

const ys8 = [10, 12, 12, 12, 15, 11, -3, -3];
const header = (form, extra = "") =>
  `##TITLE=test\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=INFRARED SPECTRUM\r\n##XUNITS=1/CM\r\n##YUNITS=ABSORBANCE\r\n##XFACTOR=1\r\n##YFACTOR=0.5\r\n##FIRSTX=100\r\n##LASTX=107\r\n##NPOINTS=8\r\n${extra}##XYDATA=${form}\r\n`;

test("XYDATA in every ASDF form gives the same points", () => {
  for (const [form, data] of [
    ["plain", "100 10 12 12 12\r\n104 15 11 -3 -3"],
    ["plain, commas and signs", "100,10,12+12+12\r\n104 15,11-3-3 $$ a comment"],
    ["squeezed", "100A0A2A2A2\r\n104A5A1cc"],
    ["difference, with the check value", "100A0K%%L\r\n104A5mj4%"],
    ["difference and duplicate", "100A0K%TL\r\n104A5mj4%"],
    ["squeezed and duplicate", "100A0A2U\r\n104A5A1cT"],
  ]) {
    const s = readJcamp(header("(X++(Y..Y))") + data + "\r\n##END=\r\n");
    assert.deepEqual(
      s.ys,
      ys8.map((y) => y * 0.5),
      form,
    );
    assert.deepEqual(s.xs, [100, 101, 102, 103, 104, 105, 106, 107], form);
  }
  const pairs = readJcamp(
    "##TITLE=p\n##JCAMP-DX=4.24\n##XUNITS=1/CM\n##YUNITS=TRANSMITTANCE\n##XYPOINTS=(XY..XY)\n3000.5,0.9; 2999.5,0.5\n2998.5, 0.75\n##END=\n",
  );
  assert.deepEqual(
    [pairs.xs, pairs.ys, pairs.yunits],
    [[3000.5, 2999.5, 2998.5], [0.9, 0.5, 0.75], "TRANSMITTANCE"],
  );
});

test("JCAMP-DX faults are named", () => {
  for (const [text, message] of [
    ["##JCAMP-DX=4.24\n##XYDATA=(X++(Y..Y))\n1 2\n", /does not begin with "##TITLE="/],
    [header("(X++(Y..Y))") + "100 1 2 3\n##END=\n", /##NPOINTS=8, but the data hold 3 points/],
    [
      header("(X++(Y..Y))") + "100 1 2 3 4 5 6 7 # 8\n##END=\n",
      /line 12: "#" is not a JCAMP-DX number character/,
    ],
    [header("(R..R)") + "1\n", /only \(X\+\+\(Y\.\.Y\)\) is read/],
    [
      header("(X++(Y..Y))").replace("##FIRSTX=100\r\n", "") + "100 1 2 3 4 5 6 7 8\n",
      /##FIRSTX= is missing/,
    ],
    ["##TITLE=n\n##JCAMP-DX=5.01\n##NTUPLES=NMR SPECTRUM\n", /NTUPLES/],
    ["##TITLE=n\n##JCAMP-DX=4.24\n##END=\n", /no spectrum in the file/],
  ])
    assert.throws(() => readJcamp(text), message);
});

const exp = (name, text) => readExperimental(name, text);

test("an experimental spectrum: JCAMP-DX and CSV in wavenumbers and absorbance", () => {
  // Transmittance in percent, micrometres.
  const t = exp(
    "t.jdx",
    "##TITLE=t\n##JCAMP-DX=4.24\n##XUNITS=MICROMETERS\n##YUNITS=TRANSMITTANCE\n##XYPOINTS=(XY..XY)\n2.5,100 5,10 10,50\n##END=\n",
  );
  assert.deepEqual(t.xs, [4000, 2000, 1000]);
  t.ys.forEach((y, i) => near(y, [0, 1, -Math.log10(0.5)][i], 1e-12));
  assert.match(t.note, /transmittance/);
  for (const [name, text, xs, ys] of [
    ["comma.csv", "wavenumber,absorbance\n1000,0.1\n1001,0.3\n", [1000, 1001], [0.1, 0.3]],
    ["semicolon.csv", "cm-1;A\n1000,5;0,1\n1001,5;0,25\n", [1000.5, 1001.5], [0.1, 0.25]],
    ["tab.txt", "# from a spectrometer\n1000\t2e-1\n1002\t0.4\n", [1000, 1002], [0.2, 0.4]],
    ["blank.txt", "  1000   0.5\n  1100   0.6  \n\n", [1000, 1100], [0.5, 0.6]],
  ]) {
    const s = exp(name, text);
    assert.deepEqual([s.xs, s.ys, s.note], [xs, ys, ""], name);
  }
  // A CSV whose baseline is at the top is transmittance, so is one headed so.
  const tr = exp(
    "t.csv",
    "x,y\n" +
      [0.95, 0.95, 0.94, 0.2, ...Array(20).fill(0.95)].map((y, i) => `${1000 + i},${y}`).join("\n"),
  );
  near(tr.ys[3], -Math.log10(0.2), 1e-12);
  near(exp("h.csv", "cm-1,%T\n1000,50\n1001,100\n").ys[0], Math.log10(2), 1e-12);
});

test("input that is not a spectrum gets a clear message naming the file", () => {
  for (const [name, text, message] of [
    ["e.csv", "", /^e\.csv: the file is empty$/],
    [
      "b.png",
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
      /^b\.png: not a JCAMP-DX file or a two-column CSV \(it holds binary data\)$/,
    ],
    [
      "w.txt",
      "hello world\nthis is text\n",
      /^w\.txt: not a JCAMP-DX file or a two-column CSV: fewer than two rows of numbers/,
    ],
    [
      "m.csv",
      "1,2\nx,y\n3,4\n",
      /^m\.csv: not a JCAMP-DX file or a two-column CSV: row 2: "x,y" is not two numbers/,
    ],
    ["3.csv", "1,2,3\n4,5,6\n", /row 1: "1,2,3" has more than two columns/],
    ["n.csv", "1,2\n-5,3\n", /^n\.csv: a wavenumber that is not a positive number$/],
    [
      "u.jdx",
      "##TITLE=u\n##XUNITS=HZ\n##XYPOINTS=(XY..XY)\n1,2 3,4\n",
      /^u\.jdx: ##XUNITS=HZ: only 1\/CM, MICROMETERS and NANOMETERS are read$/,
    ],
    ["j.jdx", "##TITLE=j\n##XYDATA=(X++(Y..Y))\n", /^j\.jdx: the label ##FIRSTX= is missing$/],
  ])
    assert.throws(
      () => exp(name, text),
      (e) => e instanceof SpectrumError && message.test(e.message),
      name,
    );
});

test("the experimental spectrum is scaled to the computed curve's height within the range", () => {
  const s = { name: "x", xs: [500, 1000, 1500, 2000, 5000], ys: [0.2, 0.7, 1.2, 0.2, 9] };
  const f = fitTo(s, 400, 4000, 500);
  assert.equal(f.scale, 500);
  assert.deepEqual(
    f.ys.map((y) => +(y * f.scale).toFixed(9)),
    [0, 250, 500, 0, 4400],
  );
  // Nothing inside the range: nothing drawn.
  assert.ok(fitTo(s, 4500, 4800, 500).ys.every(Number.isNaN));
});
