// The spectrum's numbers (web/ir.js) against the line shapes' own
// formulas, and its figure (web/figure.js, web/svg.js): numbered axes
// whose ticks put the sticks at their wavenumbers, falling or rising as
// asked, the title, the selected mode's mark, an experimental overlay,
// readable text on a narrow figure, and a saved SVG that an XML parser
// takes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { sticks, broaden, grid, defaultRange, ticks, spectrumData, Shape } from "../ir.js";
import {
  spectrumFigure,
  pageFigure,
  spectrumScales,
  pickStick,
  selectedMark,
  selectedStick,
  PICK_PIXELS,
} from "../figure.js";
import { svgText, findAll, textOf } from "../svg.js";

const co2 = [
  { freq: 655.4321, ir: 30.1234 },
  { freq: 655.4321, ir: 30.1234 },
  { freq: 1381.205, ir: 0 },
  { freq: 2401.7788, ir: 612.3456 },
];
const near = (a, b, tol, what) =>
  assert.ok(Math.abs(a - b) <= tol, `${what}: ${a} is not ${b} (within ${tol})`);

test("each line shape: area, height and half width from its formula", () => {
  const ir = 100; // km/mol
  const area = (ir * 100) / Math.LN10; // L mol-1 cm-2
  for (const [shape, fwhm, peak] of [
    [Shape.lorentzian, 10, (2 * area) / (Math.PI * 10)],
    [Shape.gaussian, 10, area / (10 / (2 * Math.sqrt(2 * Math.LN2))) / Math.sqrt(2 * Math.PI)],
    [Shape.gaussian, 3, area / (3 / (2 * Math.sqrt(2 * Math.LN2))) / Math.sqrt(2 * Math.PI)],
  ]) {
    const xs = grid(-20000, 22000, 420001); // 0.1 cm-1 apart
    const ys = broaden([{ x: 1000, ir }], shape, fwhm, xs);
    let sum = 0;
    for (let i = 1; i < xs.length; ++i) sum += ((ys[i] + ys[i - 1]) / 2) * (xs[i] - xs[i - 1]);
    // A Lorentzian's area beyond +-21000 cm-1 of a 10 cm-1 band is 0.03 %.
    near(sum, area, area * (shape === Shape.lorentzian ? 5e-4 : 1e-6), `${shape} area`);
    const at = (x) => ys[Math.round((x + 20000) * 10)];
    near(at(1000), peak, peak * 1e-9, `${shape} height`);
    near(at(1000 + fwhm / 2), peak / 2, peak * 1e-9, `${shape} half height`);
    near(at(1000 - fwhm / 2), peak / 2, peak * 1e-9, `${shape} half height`);
  }
  // Two bands add up; no intensity, no curve; a width of 0 draws no curve.
  const xs = grid(0, 2000, 2001);
  const both = broaden(
    [
      { x: 500, ir: 10 },
      { x: 1500, ir: 20 },
    ],
    Shape.lorentzian,
    20,
    xs,
  );
  const one = broaden([{ x: 500, ir: 10 }], Shape.lorentzian, 20, xs);
  const two = broaden([{ x: 1500, ir: 20 }], Shape.lorentzian, 20, xs);
  for (const i of [0, 500, 1000, 1500, 2000]) near(both[i], one[i] + two[i], 1e-12, "sum");
  assert.ok(broaden([{ x: 500, ir: 0 }], Shape.gaussian, 20, xs).every((y) => y === 0));
  assert.ok(broaden([{ x: 500, ir: 5 }], Shape.gaussian, 0, xs).every((y) => y === 0));
});

test("sticks: scaled, without rigid motions, imaginary modes or overflowed fields", () => {
  const modes = [
    { freq: -250, ir: 5 },
    { freq: 3, ir: 9 },
    { freq: 1000, ir: NaN },
    { freq: NaN, ir: 1 },
    { freq: 2000, ir: 40 },
  ];
  assert.deepEqual(sticks(modes, 0.95, new Set([1])), [
    { mode: 2, x: 950, ir: 0 },
    { mode: 4, x: 1900, ir: 40 },
  ]);
  assert.deepEqual(
    sticks(modes).map((s) => s.mode),
    [1, 2, 4],
  );
});

test("the range as IR spectra are drawn, widened to take in every band", () => {
  for (const [xs, lo, hi] of [
    [[655, 2401], 400, 4000],
    [[120, 3000], 100, 4000],
    [[15, 3000], 0, 4000],
    [[250, 4100], 200, 4200],
    [[3990], 400, 4100],
    [[], 400, 4000],
  ])
    assert.deepEqual(defaultRange(xs.map((x) => ({ x }))), { lo, hi }, String(xs));
});

test("ticks are round numbers spread over the range", () => {
  for (const [lo, hi, count, values] of [
    [400, 4000, 8, [500, 1000, 1500, 2000, 2500, 3000, 3500, 4000]],
    [0, 850, 6, [0, 200, 400, 600, 800]],
    [0, 1, 4, [0, 0.25, 0.5, 0.75, 1]],
    [0, 0.0031, 4, [0, 0.001, 0.002, 0.003]],
  ]) {
    const t = ticks(lo, hi, count);
    assert.deepEqual(t.values, values, `${lo}..${hi}`);
    for (const v of t.values) assert.equal(Number(v.toFixed(t.decimals)), v);
  }
});

const base = {
  title: "co2.molden",
  modes: co2,
  factor: 1,
  leave: new Set(),
  shape: Shape.lorentzian,
  fwhm: 20,
  selected: 3,
  width: 900,
  height: 360,
};
const numbers = (fig, cls) =>
  findAll(fig, (t) => t.attrs.class === cls).map((t) => ({
    v: Number(textOf(t)),
    x: Number(t.attrs.x),
    y: Number(t.attrs.y),
  }));

// The wavenumber at a horizontal position, read from the numbered ticks.
function axisReader(fig) {
  const t = numbers(fig, "tick-x");
  const [a, b] = [t[0], t[t.length - 1]];
  return (x) => a.v + ((x - a.x) * (b.v - a.v)) / (b.x - a.x);
}

test("the figure: title, units, numbered axes, sticks where the axis puts them", () => {
  for (const reversed of [true, false]) {
    const fig = spectrumFigure({ ...base, reversed });
    assert.equal(textOf(findAll(fig, (t) => t.attrs.class === "title")[0]), "co2.molden");
    assert.match(
      textOf(findAll(fig, (t) => t.attrs.class === "subtitle")[0]),
      /Lorentzian bands, FWHM 20 cm⁻¹, unscaled/,
    );
    assert.equal(textOf(findAll(fig, (t) => t.attrs.class === "label-x")[0]), "Wavenumber (cm⁻¹)");
    assert.equal(textOf(findAll(fig, (t) => t.attrs.class === "label-y")[0]), "ε (L mol⁻¹ cm⁻¹)");
    assert.equal(textOf(findAll(fig, (t) => t.attrs.class === "label-s")[0]), "Intensity (km/mol)");
    const xt = numbers(fig, "tick-x");
    assert.ok(xt.length >= 6 && xt.every((t) => Number.isFinite(t.v)));
    // High wavenumbers on the left unless asked otherwise.
    const falling = xt[1].x < xt[0].x;
    assert.equal(falling, reversed, `reversed=${reversed}`);
    const at = axisReader(fig);
    const st = findAll(fig, (t) => t.attrs.class === "stick");
    assert.deepEqual(
      st.map((s) => Number(s.attrs["data-frequency"])),
      co2.map((m) => m.freq),
    );
    for (const s of st)
      near(at(Number(s.attrs.x1)), Number(s.attrs["data-frequency"]), 0.5, "stick position");
    // The left axis: the curve's highest point is the strongest band's
    // height, 2 A / (pi FWHM), on the numbered scale.
    const yt = numbers(fig, "tick-y");
    const [y0, y1] = [yt[0], yt[yt.length - 1]];
    const value = (y) => y0.v + ((y - y0.y) * (y1.v - y0.v)) / (y1.y - y0.y);
    const pts = findAll(fig, (t) => t.attrs.class === "curve")[0]
      .attrs.d.slice(1)
      .split("L")
      .map((p) => p.split(",").map(Number));
    const top = pts.reduce((a, b) => (b[1] < a[1] ? b : a));
    near(at(top[0]), 2401.7788, 2, "curve peak");
    const peak = (2 * ((612.3456 + 0) * 100)) / Math.LN10 / (Math.PI * 20);
    near(value(top[1] + 4), peak, peak * 0.01, "curve height on the left axis");
    // The right axis: the strongest stick's top at its intensity.
    const sv = numbers(fig, "tick-s");
    const [s0, s1] = [sv[0], sv[sv.length - 1]];
    const strongest = findAll(fig, (t) => t.name === "line" && t.attrs.stroke === "#d62728")[0];
    near(
      s0.v + ((Number(strongest.attrs.y2) + 4 - s0.y) * (s1.v - s0.v)) / (s1.y - s0.y),
      612.3456,
      1,
      "stick height on the right axis",
    );
    // The selected mode is marked with its number and wavenumber.
    const mark = findAll(fig, (t) => t.attrs.class === "selected-mark")[0];
    assert.equal(mark.attrs["data-mode"], 3);
    assert.equal(textOf(findAll(mark, (t) => t.name === "text")[0]), "4: 2401.8");
  }
});

test("the figure: a scaling factor, a range and an experimental spectrum", () => {
  const fig = spectrumFigure({
    ...base,
    factor: 0.96,
    range: { lo: 500, hi: 3000 },
    experimental: { name: "co2-nist.jdx", xs: [2300, 2350, 2400], ys: [0, 1, 0], scale: 2 },
  });
  assert.match(textOf(findAll(fig, (t) => t.attrs.class === "subtitle")[0]), /frequencies × 0\.96/);
  const at = axisReader(fig);
  const st = findAll(fig, (t) => t.attrs.class === "stick");
  assert.deepEqual(
    st.map((s) => Number(s.attrs["data-frequency"])),
    co2.map((m) => m.freq * 0.96),
  );
  for (const s of st)
    near(at(Number(s.attrs.x1)), Number(s.attrs["data-frequency"]), 0.5, "scaled stick");
  const xt = numbers(fig, "tick-x").map((t) => t.v);
  assert.ok(Math.min(...xt) >= 500 && Math.max(...xt) <= 3000);
  const exp = findAll(fig, (t) => t.attrs.class === "experimental")[0];
  const pts = exp.attrs.d
    .slice(1)
    .split("L")
    .map((p) => p.split(",").map(Number));
  assert.equal(pts.length, 3);
  near(at(pts[1][0]), 2350, 0.5, "experimental point");
  assert.match(
    textOf(findAll(fig, (t) => t.attrs.class === "legend")[0]),
    /co2-nist\.jdx \(experimental/,
  );
});

test("a phone-sized figure keeps its text at 11 px or more and inside the figure", () => {
  const fig = spectrumFigure({ ...base, width: 360, height: 300 });
  const texts = findAll(fig, (t) => t.name === "text");
  for (const t of texts) assert.ok(t.attrs["font-size"] >= 11, textOf(t));
  for (const t of numbers(fig, "tick-x")) assert.ok(t.x > 10 && t.x < 350, `tick at ${t.x}`);
  assert.ok(numbers(fig, "tick-x").length >= 3);
  // The subtitle in two lines, each short enough for the width.
  for (const t of findAll(fig, (t) => t.attrs.class === "subtitle"))
    assert.ok(textOf(t).length * 6 < 350, textOf(t));
});

// Every element of a tree, counted.
const elementCount = (t) => findAll(t, () => true).length;

test("the page's figure: the saved one's axes, curve and mark, its sticks one path", () => {
  const sticky = (c) => /stick|bar|pick|mark/.test(c.attrs.class || "");
  const mark = (t) => findAll(t, (e) => e.attrs.class === "selected-mark")[0];
  for (const s of [
    base,
    { ...base, reversed: false, width: 360, height: 300, selected: 0 },
    // The selected mode a rotation: no stick, no mark.
    { ...base, leave: new Set([0]), selected: 0 },
  ]) {
    const saved = spectrumFigure(s);
    const { tree, scales } = pageFigure(s);
    const rest = (t) => svgText({ ...t, children: t.children.filter((c) => !sticky(c)) });
    assert.equal(rest(tree), rest(saved));
    // One segment per stick, from the axis to its height, where the saved
    // figure has its lines.
    const bars = findAll(saved, (t) => t.attrs.class === "bar");
    const segments = [
      ...findAll(tree, (t) => t.attrs.class === "bars")[0].attrs.d.matchAll(
        /M([-\d.]+),([-\d.]+)V([-\d.]+)/g,
      ),
    ];
    assert.deepEqual(
      segments.map((m) => [m[1], m[2], m[3]].map(Number)),
      bars.map((l) => [l.attrs.x1, l.attrs.y1, l.attrs.y2].map(Number)),
    );
    // The selected stick drawn again over them as the saved figure draws
    // it, and the mark as saved; both made again from the scales alone.
    const stick = findAll(tree, (t) => t.attrs.class === "bar selected-stick")[0];
    const savedStick = bars.find((l) => l.attrs["data-mode"] === s.selected);
    assert.deepEqual(stick && { ...stick.attrs, class: "bar" }, savedStick?.attrs);
    assert.equal(mark(tree) && svgText(mark(tree)), mark(saved) && svgText(mark(saved)));
    assert.deepEqual(selectedStick(scales, s.selected) ?? undefined, stick);
    assert.deepEqual(selectedMark(scales, s.selected) ?? undefined, mark(saved));
  }
});

test("the page's figure of thousands of modes is a few dozen elements; the saved one has them all", () => {
  const modes = Array.from({ length: 3000 }, (_, i) => ({ freq: 20 + i * 1.2, ir: (i * 7) % 50 }));
  const s = { ...base, modes, selected: 1500, width: 1280, height: 540 };
  const { tree } = pageFigure(s);
  assert.ok(elementCount(tree) < 100, `${elementCount(tree)} elements`);
  assert.ok(elementCount(spectrumFigure(s)) > 9000);
});

test("the stick the pointer takes: the nearest within a few pixels, the tallest where they crowd", () => {
  // 1000 px for 1000 cm-1, rising: a stick at x cm-1 stands at 66 + x - 1000.
  const figureOf = (modes) =>
    spectrumScales({
      ...base,
      modes,
      range: { lo: 1000, hi: 2000 },
      reversed: false,
      width: 1126,
      height: 400,
    });
  const at = (x) => 66 + x - 1000;
  const twoApart = (gap, irA, irB) =>
    figureOf([
      { freq: 1500, ir: irA },
      { freq: 1500 + gap, ir: irB },
    ]);
  assert.equal(figureOf(co2).px(1500), at(1500));
  for (const [what, sc, x, mode] of [
    ["on a stick", twoApart(20, 5, 5), at(1500), 0],
    ["a few pixels beside it", twoApart(20, 5, 5), at(1500) - PICK_PIXELS + 0.5, 0],
    ["too far from any", twoApart(20, 5, 5), at(1500) - PICK_PIXELS - 0.5, null],
    ["between two, nearer the first", twoApart(6, 5, 5), at(1502.5), 0],
    ["between two, nearer the second", twoApart(6, 5, 5), at(1503.5), 1],
    ["on a small one beside a tall one", twoApart(2, 50, 5), at(1502), 0],
    ["on a tall one beside a small one", twoApart(2, 5, 50), at(1500), 1],
    ["a stick of no intensity, alone", twoApart(20, 0, 5), at(1500), 0],
  ]) {
    const p = pickStick(sc, x);
    assert.equal(p ? p.mode : null, mode, what);
  }
});

test(
  "the saved SVG is well-formed XML with the title and every stick",
  { skip: !fs.existsSync("/usr/bin/python3") && "no /usr/bin/python3" },
  () => {
    const text = svgText(spectrumFigure({ ...base, title: 'a <b> & "c".molden' }));
    const r = spawnSync(
      "/usr/bin/python3",
      [
        "-c",
        "import sys, xml.etree.ElementTree as E; t = E.fromstring(sys.stdin.buffer.read()); n = '{http://www.w3.org/2000/svg}'; print(len([l for l in t.iter(n + 'line') if l.get('class') == 'stick'])); print([x.text for x in t.iter(n + 'text') if x.get('class') == 'title'][0])",
      ],
      { input: text },
    );
    assert.equal(r.status, 0, r.stderr.toString());
    assert.deepEqual(r.stdout.toString().trim().split("\n"), ["4", 'a <b> & "c".molden']);
  },
);

test("the exported numbers: every cm-1 across the range", () => {
  const d = spectrumData(co2, {
    factor: 1,
    shape: Shape.gaussian,
    fwhm: 10,
    range: { lo: 500, hi: 3000 },
  });
  assert.equal(d.xs.length, 2501);
  assert.equal(d.xs[0], 500);
  assert.equal(d.xs[2500], 3000);
  const at = (x) => d.ys[x - 500];
  const peak =
    (612.3456 * 100) / Math.LN10 / (10 / (2 * Math.sqrt(2 * Math.LN2))) / Math.sqrt(2 * Math.PI);
  // 2401.7788 falls between two points: the nearer is within 0.05 % of the top.
  near(
    at(2402),
    peak * Math.exp(-0.5 * ((0.2212 * 2 * Math.sqrt(2 * Math.LN2)) / 10) ** 2),
    1e-9,
    "exported point",
  );
  assert.equal(d.peaks.length, 4);
});
