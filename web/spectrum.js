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
    const top = Math.max(1e-9, ...modes.map((m) => (isFinite(m.ir) ? m.ir : 0)), ...curve.ys);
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
    const sticks = node("g", { class: "sticks" }, svg);
    modes.forEach((m, i) => {
      if (!isFinite(m.freq) || m.freq < lo || m.freq > hi) return;
      const x = px(m.freq);
      const ir = isFinite(m.ir) ? m.ir : 0;
      node(
        "line",
        {
          x1: x,
          y1: H - B,
          x2: x,
          y2: py(ir),
          stroke: i === selected ? "#d62728" : "#222",
          "stroke-width": i === selected ? 2.5 : 1.2,
        },
        sticks,
      );
      // A wider, invisible line takes the clicks.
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
        sticks,
      );
      hit.style.cursor = "pointer";
      const tip = node("title", {}, hit);
      tip.textContent = `Mode ${i + 1}: ${m.freq} cm-1, ${m.ir} km/mol`;
    });
  }

  svg.addEventListener("click", (e) => {
    const t = e.target.closest(".stick");
    if (t) onPick(Number(t.dataset.mode));
  });

  return {
    show(modes, width, selected) {
      const fs = modes.map((m) => m.freq).filter((f) => isFinite(f) && f > 0);
      const hi = fs.length ? Math.max(...fs) * 1.1 + 50 : 4000;
      state = { modes, width, selected, lo: 0, hi };
      draw();
    },
    setWidth(width) {
      if (state) ((state.width = width), draw());
    },
    select(i) {
      if (state) ((state.selected = i), draw());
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
