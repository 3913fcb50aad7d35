// The IR spectrum as numbers: the modes' sticks at their (optionally
// scaled) wavenumbers, the sticks broadened into a curve, the range and
// the ticks of its axes. No drawing here: figure.js draws, the exports
// write these numbers.
//
// The curve is the decadic molar absorption coefficient, in L mol-1 cm-1:
// each band is a line shape of unit area times its integrated intensity.
// An intensity of 1 km/mol (integrated Napierian absorption) is
// 100 / ln 10 L mol-1 cm-2 of integrated decadic absorption, so that a
// band's area under the curve is its intensity and the curve's height
// falls as the bands get wider, as a measured spectrum's does.

export const EPSILON_AREA_PER_KM_MOL = 100 / Math.LN10;

export const Shape = Object.freeze({ lorentzian: "lorentzian", gaussian: "gaussian" });

// The sticks: one per mode whose scaled wavenumber is a positive finite
// number, skipping the modes in `leave` (translations and rotations).
// The intensity of a field that overflowed counts as 0.
export function sticks(modes, factor = 1, leave = new Set()) {
  const out = [];
  modes.forEach((m, i) => {
    const x = m.freq * factor;
    if (leave.has(i) || !Number.isFinite(x) || x <= 0) return;
    out.push({ mode: i, x, ir: Number.isFinite(m.ir) && m.ir > 0 ? m.ir : 0 });
  });
  return out;
}

// The curve at the wavenumbers xs. A Gaussian band is summed over six of
// its widths each side (the rest is below 1e-10 of its height); a
// Lorentzian over the whole range, since its tails carry a real part of
// its area.
export function broaden(peaks, shape, fwhm, xs) {
  const ys = new Float64Array(xs.length);
  if (!(fwhm > 0)) return ys;
  const n = xs.length;
  const x0 = xs[0];
  const step = n > 1 ? (xs[n - 1] - x0) / (n - 1) : 1;
  const index = (x) => (x - x0) / step;
  const gamma = fwhm / 2;
  const sigma = fwhm / (2 * Math.sqrt(2 * Math.LN2));
  for (const p of peaks) {
    if (!(p.ir > 0)) continue;
    const area = p.ir * EPSILON_AREA_PER_KM_MOL;
    let from = 0;
    let to = n - 1;
    if (shape === Shape.gaussian) {
      const a = index(p.x - 6 * fwhm);
      const b = index(p.x + 6 * fwhm);
      [from, to] = [
        Math.max(0, Math.floor(Math.min(a, b))),
        Math.min(n - 1, Math.ceil(Math.max(a, b))),
      ];
      const k = area / (sigma * Math.sqrt(2 * Math.PI));
      for (let i = from; i <= to; ++i) {
        const d = (xs[i] - p.x) / sigma;
        ys[i] += k * Math.exp(-0.5 * d * d);
      }
    } else {
      const k = (area * gamma) / Math.PI;
      for (let i = from; i <= to; ++i) {
        const d = xs[i] - p.x;
        ys[i] += k / (d * d + gamma * gamma);
      }
    }
  }
  return ys;
}

// n evenly spaced wavenumbers from lo to hi.
export function grid(lo, hi, n) {
  const xs = new Float64Array(n);
  for (let i = 0; i < n; ++i) xs[i] = n > 1 ? lo + ((hi - lo) * i) / (n - 1) : lo;
  return xs;
}

// The range an IR spectrum is usually drawn over, 4000 to 400 cm-1,
// widened in steps of 100 to take in every stick.
export function defaultRange(peaks) {
  let lo = 400;
  let hi = 4000;
  for (const p of peaks) {
    if (p.x > hi - 50) hi = Math.ceil((p.x + 50) / 100) * 100;
    if (p.x < lo + 20) lo = Math.max(0, Math.floor((p.x - 20) / 100) * 100);
  }
  return { lo, hi };
}

// Round values for about `count` ticks across [lo, hi], and the number of
// decimals they need.
export function ticks(lo, hi, count) {
  if (!(hi > lo)) return { values: [lo], decimals: 0 };
  const raw = (hi - lo) / count;
  const p = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 2.5, 5, 10].map((k) => k * p).find((s) => s >= raw * 0.999);
  const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9) + (step / p === 2.5 ? 1 : 0));
  const values = [];
  for (let k = Math.ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k)
    values.push(Number((k * step).toFixed(decimals)));
  return { values, decimals };
}

// The numbers of a spectrum as the exports write them: the curve at every
// `step` cm-1 from lo to hi (rising), its shape and the sticks drawn.
export function spectrumData(modes, o) {
  const peaks = sticks(modes, o.factor, o.leave);
  const { lo, hi } = o.range || defaultRange(peaks);
  const step = o.step || 1;
  const n = Math.max(2, Math.round((hi - lo) / step) + 1);
  const xs = grid(lo, lo + (n - 1) * step, n);
  return {
    peaks: peaks.filter((p) => p.x >= lo && p.x <= hi),
    xs,
    ys: broaden(peaks, o.shape, o.fwhm, xs),
    lo,
    hi,
  };
}
