// The spectrum as a figure (an svg.js tree): a title with the file's
// name, the broadened curve on the left axis (molar absorption
// coefficient), the sticks on the right axis (the modes' intensities),
// wavenumbers falling from left to right unless asked otherwise, every
// axis numbered and labelled with its unit, the selected mode marked, and
// an experimental spectrum drawn over the curve, scaled to its height.
// The text keeps its size in pixels whatever the figure's size, so that
// a narrow screen gets a narrow figure with readable text.
import { h } from "./svg.js";
import { Shape, sticks, broaden, grid, defaultRange, ticks } from "./ir.js";

const FONT = "sans-serif";
const SUP_MINUS_ONE = "\u207b\u00b9";

const fmt = (v, decimals) => v.toFixed(decimals);

// How a stick is drawn, selected or not.
export const SELECTED = { stroke: "#d62728", width: 2.5 };
export const PLAIN = { stroke: "#222", width: 1.2 };

// The curve's points across the range: twice the plot's width in pixels,
// and at least four a band's width so that narrow bands keep their height.
export function curvePoints(lo, hi, fwhm, plotWidth) {
  const byWidth = fwhm > 0 ? Math.ceil(((hi - lo) / fwhm) * 4) : 0;
  return Math.min(20000, Math.max(2 * Math.round(plotWidth), byWidth, 2));
}

// The curve for a spectrum's settings (the part worth keeping between
// drawings: it changes only with the modes, the factor, the shape, the
// width and the range).
export function curveFor(s, plotWidth) {
  const peaks = sticks(s.modes, s.factor, s.leave);
  const { lo, hi } = s.range || defaultRange(peaks);
  const xs = grid(lo, hi, curvePoints(lo, hi, s.fwhm, plotWidth));
  return { lo, hi, peaks, xs, ys: broaden(peaks, s.shape, s.fwhm, xs) };
}

// The highest point of the curve and the strongest stick, each in one
// pass (a spread call's arguments would overflow the stack for many).
export function tops(peaks, ys) {
  let curveTop = 0;
  for (const y of ys) if (y > curveTop) curveTop = y;
  let stickTop = 0;
  for (const p of peaks) if (p.ir > stickTop) stickTop = p.ir;
  return { curveTop, stickTop };
}

// The line under the title: how the curve was made, in one or two lines.
export function describe(s, lines = 1) {
  const shape = s.shape === Shape.gaussian ? "Gaussian" : "Lorentzian";
  const factor = s.factor === 1 ? "unscaled frequencies" : `frequencies \u00d7 ${s.factor}`;
  const bands = `${shape} bands, FWHM ${s.fwhm} cm${SUP_MINUS_ONE}`;
  return lines === 1
    ? [`Computed IR spectrum: ${bands}, ${factor}`]
    : [`Computed IR spectrum: ${bands},`, factor];
}

// The figure's layout and scales, made without its sticks: the plot's
// place in the figure, the curve, and the pixel of a wavenumber (px), of
// a point of the curve (py) and of an intensity (ps).
// s: {title, modes, factor, leave, shape, fwhm, range, reversed,
//     selected, experimental: {xs, ys, name} | null, width, height}
// curve: curveFor(s, ...) when the caller keeps one.
export function spectrumScales(s, curve) {
  const W = s.width;
  const H = s.height;
  const narrow = W < 560;
  const L = narrow ? 50 : 66;
  const R = narrow ? 44 : 60;
  const T = narrow ? 70 : 58;
  const B = 42;
  const pw = W - L - R;
  const ph = H - T - B;
  const c = curve || curveFor(s, pw);
  const { lo, hi, peaks, xs, ys } = c;
  const reversed = s.reversed !== false;
  const px = (x) => L + ((reversed ? hi - x : x - lo) / (hi - lo)) * pw;
  const { curveTop, stickTop } = tops(peaks, ys);
  const yTicks = ticks(0, curveTop > 0 ? curveTop * 1.05 : 1, narrow ? 4 : 6);
  const sTicks = ticks(0, stickTop > 0 ? stickTop * 1.05 : 1, narrow ? 4 : 6);
  const yMax =
    yTicks.values[yTicks.values.length - 1] >= curveTop
      ? yTicks.values[yTicks.values.length - 1]
      : curveTop;
  const sMax =
    sTicks.values[sTicks.values.length - 1] >= stickTop
      ? sTicks.values[sTicks.values.length - 1]
      : stickTop;
  const py = (v) => T + ph - (v / (yMax || 1)) * ph;
  const ps = (v) => T + ph - (v / (sMax || 1)) * ph;
  return {
    W,
    H,
    narrow,
    L,
    T,
    pw,
    ph,
    lo,
    hi,
    peaks,
    xs,
    ys,
    reversed,
    px,
    py,
    ps,
    yTicks,
    sTicks,
  };
}

const text = (x, y, t, attrs) =>
  h(
    "text",
    {
      x: x.toFixed(1),
      y: y.toFixed(1),
      "font-family": FONT,
      "font-size": 12,
      fill: "#222",
      stroke: "none",
      ...attrs,
    },
    t,
  );

// Everything of the figure under its sticks: background, title, legend,
// numbered axes with their labels, the experimental spectrum, the curve.
function background(s, sc) {
  const { W, H, narrow, L, T, pw, ph, lo, hi, xs, ys, px, py, ps, yTicks, sTicks } = sc;
  const xTicks = ticks(lo, hi, Math.max(3, Math.floor(pw / (narrow ? 55 : 90))));
  const axisX = xTicks.values.map((v) => [
    h("line", { x1: px(v).toFixed(1), y1: T + ph, x2: px(v).toFixed(1), y2: T + ph + 5 }),
    text(px(v), T + ph + 18, fmt(v, xTicks.decimals), { "text-anchor": "middle", class: "tick-x" }),
  ]);
  const axisY = yTicks.values.map((v) => [
    h("line", { x1: L - 5, y1: py(v).toFixed(1), x2: L, y2: py(v).toFixed(1) }),
    text(L - 8, py(v) + 4, fmt(v, yTicks.decimals), { "text-anchor": "end", class: "tick-y" }),
  ]);
  const axisS = sTicks.values.map((v) => [
    h("line", { x1: L + pw, y1: ps(v).toFixed(1), x2: L + pw + 5, y2: ps(v).toFixed(1) }),
    text(L + pw + 8, ps(v) + 4, fmt(v, sTicks.decimals), {
      "text-anchor": "start",
      class: "tick-s",
    }),
  ]);

  let d = "";
  for (let i = 0; i < xs.length; ++i)
    d += `${i ? "L" : "M"}${px(xs[i]).toFixed(1)},${py(ys[i]).toFixed(1)}`;

  let experimental = null;
  if (s.experimental && s.experimental.xs.length) {
    const e = s.experimental;
    let ed = "";
    let pen = false;
    for (let i = 0; i < e.xs.length; ++i) {
      if (e.xs[i] < lo || e.xs[i] > hi || !Number.isFinite(e.ys[i])) {
        pen = false;
        continue;
      }
      ed += `${pen ? "L" : "M"}${px(e.xs[i]).toFixed(1)},${py(e.ys[i] * (e.scale || 1)).toFixed(1)}`;
      pen = true;
    }
    experimental = h("path", {
      d: ed,
      fill: "none",
      stroke: "#2a8a2a",
      "stroke-width": 1.2,
      class: "experimental",
    });
  }

  const legend = [];
  if (experimental)
    legend.push([`${s.experimental.name} (experimental, scaled to the computed curve)`, "#2a8a2a"]);
  const midY = T + ph / 2;
  return [
    h("rect", { x: 0, y: 0, width: W, height: H, fill: "white" }),
    text(narrow ? 8 : L, 17, s.title || "", {
      "font-size": 14,
      "font-weight": "bold",
      class: "title",
    }),
    describe(s, narrow ? 2 : 1).map((line, k) =>
      text(narrow ? 8 : L, 32 + 13 * k, line, { "font-size": 11, fill: "#555", class: "subtitle" }),
    ),
    legend.map(([t, color], k) =>
      text(L + pw, T + 14 + 14 * k, t, {
        "text-anchor": "end",
        "font-size": 11,
        fill: color,
        class: "legend",
      }),
    ),
    h(
      "g",
      { stroke: "#333", "stroke-width": 1, fill: "none", class: "axes" },
      h("rect", { x: L, y: T, width: pw, height: ph }),
      axisX,
      axisY,
      axisS,
    ),
    text(L + pw / 2, H - 6, `Wavenumber (cm${SUP_MINUS_ONE})`, {
      "text-anchor": "middle",
      class: "label-x",
    }),
    text(14, midY, `\u03b5 (L mol${SUP_MINUS_ONE} cm${SUP_MINUS_ONE})`, {
      "text-anchor": "middle",
      transform: `rotate(-90 14 ${midY.toFixed(1)})`,
      class: "label-y",
    }),
    text(W - 8, midY, "Intensity (km/mol)", {
      "text-anchor": "middle",
      transform: `rotate(90 ${W - 8} ${midY.toFixed(1)})`,
      class: "label-s",
    }),
    experimental,
    h("path", { d, fill: "none", stroke: "#1f5fbf", "stroke-width": 1.5, class: "curve" }),
  ];
}

const svgRoot = (sc, ...children) =>
  h(
    "svg",
    {
      viewBox: `0 0 ${sc.W} ${sc.H}`,
      width: sc.W,
      height: sc.H,
      class: "spectrum",
      "data-lo": sc.lo,
      "data-hi": sc.hi,
      "data-reversed": sc.reversed,
    },
    ...children,
  );

// One stick, drawn as `look` says.
function bar(sc, p, look, cls) {
  const x = sc.px(p.x).toFixed(1);
  return h("line", {
    x1: x,
    y1: sc.T + sc.ph,
    x2: x,
    y2: sc.ps(p.ir).toFixed(1),
    stroke: look.stroke,
    "stroke-width": look.width,
    class: cls,
    "data-mode": p.mode,
  });
}

// What a stick's tooltip says.
export const stickTip = (p) => `Mode ${p.mode + 1}: ${+p.x.toFixed(4)} cm-1, ${p.ir} km/mol`;

// The selected mode's stick, drawn over the others; null when the mode
// has none (a rigid motion, an imaginary mode).
export function selectedStick(sc, selected) {
  const p = sc.peaks.find((q) => q.mode === selected);
  return p ? bar(sc, p, SELECTED, "bar selected-stick") : null;
}

// The mark above the plot at the selected mode's stick: its number and
// wavenumber; null when the mode has no stick.
export function selectedMark(sc, selected) {
  const { L, T, pw } = sc;
  const sel = sc.peaks.find((p) => p.mode === selected);
  if (!sel) return null;
  const x = sc.px(sel.x);
  const label = `${selected + 1}: ${sel.x.toFixed(1)}`;
  const anchor = x < L + 40 ? "start" : x > L + pw - 40 ? "end" : "middle";
  return h(
    "g",
    { class: "selected-mark", "data-mode": selected },
    h("path", { d: `M${x.toFixed(1)},${(T + 2).toFixed(1)}l-5,-7h10z`, fill: "#d62728" }),
    text(x, T - 10, label, { "text-anchor": anchor, fill: "#d62728", "font-size": 11 }),
  );
}

// The figure as saved: each stick its own line, with a wider invisible
// line over it carrying its tooltip and mode (for a viewer of the file).
export function spectrumFigure(s, curve) {
  const sc = spectrumScales(s, curve);
  const { T, ph, px, ps } = sc;
  const stickLines = sc.peaks.map((p) => [
    bar(sc, p, p.mode === s.selected ? SELECTED : PLAIN, "bar"),
    h(
      "line",
      {
        x1: px(p.x).toFixed(1),
        y1: T + ph,
        x2: px(p.x).toFixed(1),
        y2: Math.min(ps(p.ir), T + ph - 12).toFixed(1),
        stroke: "transparent",
        "stroke-width": 9,
        class: "stick",
        "data-mode": p.mode,
        "data-frequency": p.x,
        style: "cursor:pointer",
      },
      h("title", {}, stickTip(p)),
    ),
  ]);
  return svgRoot(
    sc,
    background(s, sc),
    h("g", { class: "sticks" }, stickLines),
    selectedMark(sc, s.selected),
  );
}

// The figure as the page draws it, in a few dozen elements whatever the
// number of modes: the sticks one path, the selected one drawn over them,
// and one transparent area over the plot that takes the pointer (see
// pickStick) and carries the tooltip of the stick under it.
// Returns {tree, scales}.
export function pageFigure(s, curve) {
  const sc = spectrumScales(s, curve);
  const base = (sc.T + sc.ph).toFixed(1);
  const d = [];
  for (const p of sc.peaks) d.push(`M${sc.px(p.x).toFixed(1)},${base}V${sc.ps(p.ir).toFixed(1)}`);
  const tree = svgRoot(
    sc,
    background(s, sc),
    h("path", {
      d: d.join(""),
      fill: "none",
      stroke: PLAIN.stroke,
      "stroke-width": PLAIN.width,
      class: "bars",
    }),
    selectedStick(sc, s.selected),
    h(
      "rect",
      { x: sc.L, y: sc.T, width: sc.pw, height: sc.ph, fill: "transparent", class: "pick" },
      h("title", {}, ""),
    ),
    selectedMark(sc, s.selected),
  );
  return { tree, scales: sc };
}

// How far from a stick, in pixels, the pointer still takes it.
export const PICK_PIXELS = 4;

// The stick the pointer at `x` (the figure's pixels) takes: of those
// within PICK_PIXELS, the tallest, and of equally tall ones the nearest;
// null when none is that near. Where sticks crowd, the tallest (the one
// seen) wins; the others are picked in the mode table.
export function pickStick(sc, x) {
  let best = null;
  let bestDistance = Infinity;
  for (const p of sc.peaks) {
    const distance = Math.abs(sc.px(p.x) - x);
    if (distance > PICK_PIXELS) continue;
    if (!best || p.ir > best.ir || (p.ir === best.ir && distance < bestDistance))
      ((best = p), (bestDistance = distance));
  }
  return best;
}
