// The IR spectrum: one stick per mode at its frequency with its intensity,
// and the sticks broadened into a curve (Lorentzian, full width at half
// maximum in cm-1). Wavenumbers fall from left to right, as spectra are
// drawn. A click on a stick selects its mode. The drawing is SVG, so that
// it can be saved as it is; the curve can be saved as CSV.

const SVGNS = "http://www.w3.org/2000/svg";
// The drawing's width and height, and its margins: left, right, top, bottom.
const [W, H] = [900, 260];
const [L, R, T, B] = [56, 16, 14, 40];

function node(name, attrs, parent) {
  const e = document.createElementNS(SVGNS, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

// The curve at n points across [lo, hi].
export function broadened(modes, width, lo, hi, n) {
  const g = width / 2;
  const xs = new Float64Array(n);
  const ys = new Float64Array(n);
  for (let i = 0; i < n; ++i) xs[i] = lo + ((hi - lo) * i) / (n - 1);
  for (const m of modes) {
    if (!(m.ir > 0) || !isFinite(m.freq)) continue;
    const from = Math.max(0, Math.floor(((m.freq - 60 * g - lo) / (hi - lo)) * (n - 1)));
    const to = Math.min(n - 1, Math.ceil(((m.freq + 60 * g - lo) / (hi - lo)) * (n - 1)));
    for (let i = from; i <= to; ++i) {
      const d = xs[i] - m.freq;
      ys[i] += (m.ir * g * g) / (d * d + g * g); // height = intensity at the peak
    }
  }
  return { xs, ys };
}

// The scales are found in one pass over the modes: a spread call's
// arguments would overflow the stack for many modes.

// The wavenumber at the axis's left end: a little past the highest
// positive frequency, or 4000 cm-1 without one.
export function axisEnd(modes) {
  let highest = -Infinity;
  for (const m of modes) if (isFinite(m.freq) && m.freq > 0) highest = Math.max(highest, m.freq);
  return highest > 0 ? highest * 1.1 + 50 : 4000;
}

// The height at the top of the intensity axis: the strongest stick (an
// overflowed intensity counts as 0) or the curve's highest point.
export function heightTop(modes, ys) {
  let top = 1e-9;
  for (const m of modes) top = Math.max(top, isFinite(m.ir) ? m.ir : 0);
  for (const y of ys) top = Math.max(top, y);
  return top;
}

function niceStep(span, count) {
  const raw = span / count;
  const p = Math.pow(10, Math.floor(Math.log10(raw)));
  return [1, 2, 5, 10].map((k) => k * p).find((s) => s >= raw);
}

export function spectrumView(el, onPick) {
  const svg = node(
    "svg",
    { xmlns: SVGNS, viewBox: `0 0 ${W} ${H}`, width: W, height: H, class: "spectrum" },
    el,
  );
  let state = null; // {modes, width, selected, lo, hi, curve}

  function draw() {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    if (!state) return;
    const { modes, width, selected, lo, hi } = state;
    const curve = broadened(modes, width, lo, hi, 1200);
    state.curve = curve;
    const top = heightTop(modes, curve.ys);
    const px = (f) => L + ((hi - f) / (hi - lo)) * (W - L - R);
    const py = (v) => H - B - (v / top) * (H - B - T);
    svg.dataset.lo = lo;
    svg.dataset.hi = hi;
    node("rect", { x: 0, y: 0, width: W, height: H, fill: "white" }, svg);
    const axes = node("g", { stroke: "#333", "stroke-width": 1, fill: "none" }, svg);
    node("line", { x1: L, y1: H - B, x2: W - R, y2: H - B }, axes);
    node("line", { x1: L, y1: T, x2: L, y2: H - B }, axes);
    const step = niceStep(hi - lo, 8);
    for (let f = Math.ceil(lo / step) * step; f <= hi; f += step) {
      node("line", { x1: px(f), y1: H - B, x2: px(f), y2: H - B + 4 }, axes);
      const t = node(
        "text",
        {
          x: px(f),
          y: H - B + 16,
          "text-anchor": "middle",
          "font-size": 11,
          "font-family": "sans-serif",
          fill: "#333",
          stroke: "none",
        },
        svg,
      );
      t.textContent = String(Math.round(f));
    }
    const xl = node(
      "text",
      {
        x: (L + W - R) / 2,
        y: H - 6,
        "text-anchor": "middle",
        "font-size": 12,
        "font-family": "sans-serif",
        fill: "#333",
      },
      svg,
    );
    xl.textContent = "Wavenumber (cm\u207b\u00b9)";
    const yl = node(
      "text",
      {
        x: 14,
        y: (T + H - B) / 2,
        "text-anchor": "middle",
        "font-size": 12,
        "font-family": "sans-serif",
        fill: "#333",
        transform: `rotate(-90 14 ${(T + H - B) / 2})`,
      },
      svg,
    );
    yl.textContent = "IR intensity (km/mol)";
    let d = "";
    for (let i = 0; i < curve.xs.length; ++i)
      d += `${i ? "L" : "M"}${px(curve.xs[i]).toFixed(1)},${py(curve.ys[i]).toFixed(1)}`;
    node("path", { d, fill: "none", stroke: "#1f5fbf", "stroke-width": 1.5, class: "curve" }, svg);
    // The sticks as one path, the selected one as a line of its own over
    // them; the invisible lines that take the clicks come after, a slice
    // a frame (addTargets): thousands of elements are a long frame.
    const sticks = node("g", { class: "sticks" }, svg);
    let path = "";
    for (const m of modes) {
      if (!isFinite(m.freq) || m.freq < lo || m.freq > hi) continue;
      const x = px(m.freq).toFixed(2);
      path += `M${x},${H - B}V${py(isFinite(m.ir) ? m.ir : 0).toFixed(2)}`;
    }
    node("path", { d: path, stroke: "#222", "stroke-width": 1.2, fill: "none" }, sticks);
    state.mark = node("line", { stroke: "#d62728", "stroke-width": 2.5, class: "drawn" }, sticks);
    state.px = px;
    state.py = py;
    state.targets = node("g", { class: "targets" }, sticks);
    state.targeted = 0;
    markSelected(selected);
  }

  const TARGETS_PER_FRAME = 500;

  // The next slice of the sticks' click targets; true while some remain.
  function addTargets() {
    if (!state) return false;
    const { modes, lo, hi, px, py } = state;
    const end = Math.min(state.targeted + TARGETS_PER_FRAME, modes.length);
    const slice = document.createDocumentFragment();
    for (let i = state.targeted; i < end; ++i) {
      const m = modes[i];
      if (!isFinite(m.freq) || m.freq < lo || m.freq > hi) continue;
      const x = px(m.freq);
      const ir = isFinite(m.ir) ? m.ir : 0;
      // A wide, invisible line takes the clicks.
      const hit = node(
        "line",
        {
          x1: x,
          y1: H - B,
          x2: x,
          y2: Math.min(py(ir), H - B - 12),
          stroke: "transparent",
          "stroke-width": 9,
          class: "stick",
          "data-mode": i,
          "data-frequency": m.freq,
        },
        slice,
      );
      hit.style.cursor = "pointer";
      const tip = node("title", {}, hit);
      tip.textContent = `Mode ${i + 1}: ${m.freq} cm-1, ${m.ir} km/mol`;
    }
    state.targets.append(slice);
    state.targeted = end;
    return end < modes.length;
  }

  // The whole drawing at once (a change of width).
  function drawAll() {
    draw();
    while (addTargets());
  }

  // Only the mark moves when another mode is selected: drawing every
  // stick again takes a long frame for thousands of modes.
  function markSelected(i) {
    const m = state.modes[i];
    const shown = m && isFinite(m.freq) && m.freq >= state.lo && m.freq <= state.hi;
    const x = shown ? state.px(m.freq) : -10;
    const top = shown ? state.py(isFinite(m.ir) ? m.ir : 0) : H - B;
    for (const [k, v] of Object.entries({ x1: x, x2: x, y1: H - B, y2: top }))
      state.mark.setAttribute(k, v);
    state.mark.dataset.mode = shown ? i : "";
  }

  svg.addEventListener("click", (e) => {
    const t = e.target.closest(".stick");
    if (t) onPick(Number(t.dataset.mode));
  });

  return {
    // Draws the spectrum; gives the step that adds the click targets, a
    // slice each time it is called (true while some remain).
    show(modes, width, selected) {
      state = { modes, width, selected, lo: 0, hi: axisEnd(modes) };
      draw();
      return addTargets;
    },
    setWidth(width) {
      if (state) ((state.width = width), drawAll());
    },
    select(i) {
      if (state) ((state.selected = i), markSelected(i));
    },
    clear() {
      state = null;
      draw();
    },
    svgText: () =>
      '<?xml version="1.0" encoding="UTF-8"?>\n' +
      new XMLSerializer().serializeToString(svg) +
      "\n",
    csvText() {
      if (!state) return "";
      const lines = [`wavenumber_cm-1,intensity_km_mol_broadened_fwhm_${state.width}`];
      const { xs, ys } = broadened(
        state.modes,
        state.width,
        state.lo,
        state.hi,
        Math.round(state.hi - state.lo) + 1,
      );
      for (let i = 0; i < xs.length; ++i) lines.push(`${xs[i].toFixed(1)},${ys[i].toPrecision(6)}`);
      return lines.join("\r\n") + "\r\n";
    },
  };
}
