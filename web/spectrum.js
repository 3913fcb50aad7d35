// The spectrum on the page: the figure of figure.js drawn at the size of
// its place (so that its text stays readable on a phone), redrawn when
// that changes; a click at a stick selects its mode and the pointer over
// one shows its frequency and intensity; an experimental
// spectrum dropped on it or chosen is drawn over the curve. Its exports:
// SVG and PNG at a fixed size, with the title; the curve as CSV and as
// JCAMP-DX.
import {
  spectrumFigure,
  pageFigure,
  curveFor,
  pickStick,
  stickTip,
  selectedStick,
  selectedMark,
} from "./figure.js";
import { svgDom, svgText } from "./svg.js";
import { Shape, spectrumData } from "./ir.js";
import { jcampText } from "./jcamp.js";
import { fitTo } from "./experimental.js";
import { pngBlob } from "./picture.js";

// The saved figure's size in pixels (the PNG has twice as many each way).
export const SAVED = { width: 1200, height: 600 };

export const defaultSettings = () => ({
  shape: Shape.lorentzian,
  fwhm: 20,
  factor: 1,
  range: null,
  reversed: true,
});

export function spectrumView(el, onPick) {
  let shown = null; // {title, modes, leave, selected}
  let settings = defaultSettings();
  let experimental = null; // {name, xs, ys, note}
  let cache = null; // {key, curve}: the curve of the last drawing
  let drawn = null; // {svg, scales, tip}: the figure on the page

  const figureOf = (width, height, c) => ({
    ...shown,
    ...settings,
    width,
    height,
    experimental: fitted(c),
  });

  function curve(width) {
    const key = JSON.stringify([settings, width]);
    if (!cache || cache.key !== key || cache.modes !== shown.modes)
      cache = { key, modes: shown.modes, curve: curveFor({ ...shown, ...settings }, width) };
    return cache.curve;
  }

  // The experimental spectrum brought to the curve c's height within the
  // range drawn.
  function fitted(c) {
    if (!experimental || !shown) return null;
    let top = 0;
    for (const y of c.ys) top = Math.max(top, y);
    return fitTo(experimental, c.lo, c.hi, top || 1);
  }

  function size() {
    const width = Math.max(300, Math.floor(el.clientWidth || 900));
    const height = Math.max(
      240,
      Math.min(Math.floor(el.clientHeight || 0) || Math.round(width * 0.42), 720),
    );
    return { width, height };
  }
  const pageCurve = () => curve(size().width - 110);

  function draw() {
    el.querySelector("svg.spectrum")?.remove();
    drawn = null;
    if (!shown) return;
    const { width, height } = size();
    const c = pageCurve();
    const { tree, scales } = pageFigure(figureOf(width, height, c), c);
    const svg = svgDom(tree);
    el.prepend(svg);
    drawn = { svg, scales, tip: svg.querySelector(".pick title") };
  }

  // The curve made ahead, in a frame of its own, for a spectrum about to be
  // shown.
  function prepare(title, modes, leave, selected) {
    shown = { title, modes, leave, selected };
    pageCurve();
  }

  // The stick under the pointer, if the pointer is over the plot.
  function pickAt(e) {
    if (!drawn || !e.target.closest?.(".pick")) return null;
    const at = new DOMPoint(e.clientX, e.clientY).matrixTransform(
      drawn.svg.getScreenCTM().inverse(),
    );
    return pickStick(drawn.scales, at.x);
  }
  el.addEventListener("click", (e) => {
    const p = pickAt(e);
    if (p) onPick(p.mode);
  });
  // The tooltip and the pointer's look follow the stick under it.
  el.addEventListener("pointermove", (e) => {
    if (!drawn) return;
    const p = pickAt(e);
    const tip = p ? stickTip(p) : "";
    if (drawn.tip.textContent !== tip) drawn.tip.textContent = tip;
    drawn.tip.parentNode.style.cursor = p ? "pointer" : "";
  });
  let lastWidth = 0;
  new ResizeObserver(() => {
    if (el.clientWidth !== lastWidth) ((lastWidth = el.clientWidth), draw());
  }).observe(el);

  // The experimental spectrum is fitted to a curve of the saved width,
  // made here so that the page's curve stays kept.
  const saved = () =>
    spectrumFigure(
      figureOf(
        SAVED.width,
        SAVED.height,
        experimental && curveFor({ ...shown, ...settings }, SAVED.width),
      ),
    );
  return {
    show(title, modes, leave, selected) {
      shown = { title, modes, leave, selected };
      draw();
    },
    prepare,
    // Another mode selected: only its stick and the mark are made again,
    // from the scales of the figure drawn, so that a spectrum of thousands
    // of sticks is neither drawn nor computed again.
    select(i) {
      if (!shown) return;
      shown.selected = i;
      if (!drawn) return draw();
      const { svg, scales } = drawn;
      svg.querySelector(".selected-stick")?.remove();
      svg.querySelector(".selected-mark")?.remove();
      const stick = selectedStick(scales, i);
      if (stick) svg.insertBefore(svgDom(stick), svg.querySelector(".pick"));
      const mark = selectedMark(scales, i);
      if (mark) svg.appendChild(svgDom(mark));
    },
    settings: () => ({ ...settings }),
    set(change) {
      settings = { ...settings, ...change };
      draw();
    },
    setExperimental(e) {
      experimental = e;
      draw();
    },
    experimental: () => experimental,
    clear() {
      shown = null;
      draw();
    },
    svgText: () => svgText(saved()),
    pngBlob: () => pngBlob(svgText(saved()), SAVED.width, SAVED.height),
    // The curve at every cm-1 of the range, rising.
    data: () => spectrumData(shown.modes, { ...settings, leave: shown.leave }),
    csvText() {
      const d = this.data();
      const lines = ["wavenumber_cm-1,epsilon_L_mol-1_cm-1"];
      for (let i = 0; i < d.xs.length; ++i) lines.push(`${d.xs[i]},${+d.ys[i].toPrecision(8)}`);
      return lines.join("\r\n") + "\r\n";
    },
    jcampText(origin) {
      const d = this.data();
      const shape = settings.shape === Shape.gaussian ? "Gaussian" : "Lorentzian";
      return jcampText({
        title: `${shown.title}: computed IR spectrum`,
        origin,
        xs: d.xs,
        ys: d.ys,
        labels: [
          ["PATH LENGTH", "1"],
          ["$BAND SHAPE", `${shape}, FWHM ${settings.fwhm} 1/CM`],
          ["$FREQUENCY SCALING", String(settings.factor)],
          ["$Y", "decadic molar absorption coefficient, L/(mol cm)"],
        ],
      });
    },
    redraw: () => draw(),
  };
}
