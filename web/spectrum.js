// The spectrum on the page: the figure of figure.js drawn at the size of
// its place (so that its text stays readable on a phone), redrawn when
// that changes; a click on a stick selects its mode; an experimental
// spectrum dropped on it or chosen is drawn over the curve. Its exports:
// SVG and PNG at a fixed size, with the title; the curve as CSV and as
// JCAMP-DX.
import { spectrumFigure, curveFor, SELECTED, PLAIN } from "./figure.js";
import { svgDom, svgText, findAll } from "./svg.js";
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

  const figureOf = (width, height) => ({
    ...shown,
    ...settings,
    width,
    height,
    experimental: fitted(width),
  });

  function curve(width) {
    const key = JSON.stringify([settings, width]);
    if (!cache || cache.key !== key || cache.modes !== shown.modes)
      cache = { key, modes: shown.modes, curve: curveFor({ ...shown, ...settings }, width) };
    return cache.curve;
  }

  // The experimental spectrum brought to the computed curve's height
  // within the range drawn.
  function fitted(width) {
    if (!experimental || !shown) return null;
    const c = curve(width);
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

  function draw() {
    el.querySelector("svg.spectrum")?.remove();
    targets = null;
    if (!shown) return;
    const { width, height } = size();
    const fig = spectrumFigure(figureOf(width, height), curve(width - 110));
    el.prepend(svgDom(withoutTargets(fig)));
  }

  // The sticks' click targets (a wide invisible line and its tooltip for
  // each) go into the drawing after the rest, TARGETS_PER_FRAME at a time
  // (addTargets): for thousands of modes, making them all at once is a
  // long frame. A drawing made again (a new width, new settings) takes
  // them all at once.
  const TARGETS_PER_FRAME = 500;
  let targets = null; // {group, list, next}: those still to come
  function withoutTargets(fig) {
    const group = findAll(fig, (t) => t.attrs.class === "sticks")[0];
    if (!group) return fig;
    const list = group.children.filter((c) => c.attrs?.class === "stick");
    group.children = group.children.filter((c) => c.attrs?.class !== "stick");
    targets = { group: null, list, next: 0 };
    return fig;
  }
  function addTargets() {
    if (!targets) return false;
    targets.group ??= el.querySelector("svg.spectrum .sticks");
    if (!targets.group) return false;
    const end = Math.min(targets.next + TARGETS_PER_FRAME, targets.list.length);
    const slice = document.createDocumentFragment();
    for (let i = targets.next; i < end; ++i) slice.append(svgDom(targets.list[i]));
    targets.group.append(slice);
    targets.next = end;
    if (end < targets.list.length) return true;
    targets = null;
    return false;
  }
  function drawAll() {
    draw();
    while (addTargets());
  }

  // The curve made ahead, in a frame of its own, for a spectrum about to be
  // shown.
  function prepare(title, modes, leave, selected) {
    shown = { title, modes, leave, selected };
    curve(size().width - 110);
  }

  el.addEventListener("click", (e) => {
    const t = e.target.closest(".stick");
    if (t) onPick(Number(t.dataset.mode));
  });
  let lastWidth = 0;
  new ResizeObserver(() => {
    if (el.clientWidth !== lastWidth) ((lastWidth = el.clientWidth), drawAll());
  }).observe(el);

  const saved = () => spectrumFigure(figureOf(SAVED.width, SAVED.height));
  return {
    // Draws the spectrum, but for the sticks' click targets: the step that
    // adds them, a slice each time (true while some remain).
    show(title, modes, leave, selected) {
      shown = { title, modes, leave, selected };
      draw();
      return addTargets;
    },
    prepare,
    // Another mode selected: only its stick and the mark change, so that
    // a spectrum of thousands of sticks is not drawn again.
    select(i) {
      if (!shown) return;
      const before = shown.selected;
      shown.selected = i;
      const svg = el.querySelector("svg.spectrum");
      if (!svg) return drawAll();
      for (const [mode, look] of [
        [before, PLAIN],
        [i, SELECTED],
      ]) {
        const bar = svg.querySelector(`.bar[data-mode="${mode}"]`);
        if (bar)
          (bar.setAttribute("stroke", look.stroke), bar.setAttribute("stroke-width", look.width));
      }
      const { width, height } = size();
      const fig = spectrumFigure(figureOf(width, height), curve(width - 110));
      const mark = findAll(fig, (t) => t.attrs.class === "selected-mark")[0];
      svg.querySelector(".selected-mark")?.remove();
      if (mark) svg.appendChild(svgDom(mark));
    },
    settings: () => ({ ...settings }),
    set(change) {
      settings = { ...settings, ...change };
      drawAll();
    },
    setExperimental(e) {
      experimental = e;
      drawAll();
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
    redraw: () => drawAll(),
  };
}
