// An experimental spectrum dropped on the computed one: JCAMP-DX or a
// two-column CSV, turned into wavenumbers (cm-1) and an absorbance-like
// ordinate that rises at a band, so that it can be drawn over the
// computed curve and scaled to its height. Transmittance becomes
// absorbance (-log10 T); micrometres and nanometres become wavenumbers.
import { readJcamp, JcampError } from "./jcamp.js";

export class SpectrumError extends Error {}

const XUNITS = {
  "1/CM": (x) => x,
  CM1: (x) => x,
  "CM-1": (x) => x,
  MICROMETERS: (x) => 1e4 / x,
  MICROMETRES: (x) => 1e4 / x,
  UM: (x) => 1e4 / x,
  NANOMETERS: (x) => 1e7 / x,
  NANOMETRES: (x) => 1e7 / x,
  NM: (x) => 1e7 / x,
};

// Transmittance as a fraction or in percent (read from the values: a
// maximum above 1.5 is percent) to absorbance. A point at or below zero
// transmittance, which has no absorbance, is left out of the drawing.
function absorbance(ys) {
  let max = 0;
  for (const y of ys) if (y > max) max = y;
  const scale = max > 1.5 ? 100 : 1;
  return ys.map((t) => (t > 0 ? -Math.log10(t / scale) : NaN));
}

// The x and y columns of CSV text: numbers in the first two columns of
// every row after an optional heading (the first rows that are not
// numbers). The separator is a semicolon (and a comma the decimal mark)
// or a tab when the rows have them, else a comma or blanks.
function readCsv(text) {
  const rows = text.split(/\r\n|\r|\n/).filter((l) => l.trim() && !l.trim().startsWith("#"));
  if (!rows.length) throw new SpectrumError("the file is empty");
  const semicolons = rows.some((r) => r.includes(";"));
  const tabs = !semicolons && rows.some((r) => r.includes("\t"));
  const split = (r) => {
    if (semicolons) return r.split(";").map((f) => f.trim().replace(",", "."));
    if (tabs) return r.split("\t").map((f) => f.trim());
    return r.trim().split(/\s*,\s*|\s+/);
  };
  const isNumber = (f) => /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(f);
  const xs = [];
  const ys = [];
  let heading = [];
  rows.forEach((r, k) => {
    const f = split(r);
    const numeric = f.length >= 2 && isNumber(f[0]) && isNumber(f[1]);
    if (!numeric) {
      if (xs.length === 0 && k < 5) {
        heading.push(r);
        return;
      }
      throw new SpectrumError(
        `row ${k + 1}: "${r.slice(0, 60)}" is not two numbers (wavenumber and intensity)`,
      );
    }
    if (f.length > 2 && f.slice(2).some((v) => v !== ""))
      throw new SpectrumError(`row ${k + 1}: "${r.slice(0, 60)}" has more than two columns`);
    xs.push(Number(f[0]));
    ys.push(Number(f[1]));
  });
  if (xs.length < 2)
    throw new SpectrumError("fewer than two rows of numbers: not a two-column CSV spectrum");
  return { xs, ys, heading: heading.join(" ") };
}

// name: the file's name, for the legend; text: its content.
export function readExperimental(name, text) {
  if (!text.trim()) throw new SpectrumError(`${name}: the file is empty`);
  let xs;
  let ys;
  let note = "";
  if (/^\s*##/.test(text)) {
    let s;
    try {
      s = readJcamp(text);
    } catch (e) {
      if (e instanceof JcampError) throw new SpectrumError(`${name}: ${e.message}`);
      throw e;
    }
    const toWavenumber = XUNITS[s.xunits.replace(/\s/g, "")];
    if (!toWavenumber)
      throw new SpectrumError(
        `${name}: ##XUNITS=${s.xunits}: only 1/CM, MICROMETERS and NANOMETERS are read`,
      );
    xs = s.xs.map(toWavenumber);
    ys = s.yunits.startsWith("TRANSMITTANCE") ? absorbance(s.ys) : s.ys;
    if (s.yunits.startsWith("TRANSMITTANCE")) note = "transmittance drawn as absorbance";
  } else {
    if (/[\0-\x08\x0e-\x1f]/.test(text.slice(0, 4096)))
      throw new SpectrumError(
        `${name}: not a JCAMP-DX file or a two-column CSV (it holds binary data)`,
      );
    let c;
    try {
      c = readCsv(text);
    } catch (e) {
      if (e instanceof SpectrumError)
        throw new SpectrumError(`${name}: not a JCAMP-DX file or a two-column CSV: ${e.message}`);
      throw e;
    }
    const head = c.heading.toLowerCase();
    const micro = /\bu?m\b|micro|µm/.test(head);
    xs = micro ? c.xs.map((x) => 1e4 / x) : c.xs;
    // Transmittance when the heading says so, or when most of many points
    // sit near the top (a baseline of full transmission with bands hanging
    // down).
    const sorted = [...c.ys].sort((a, b) => a - b);
    const median = sorted[sorted.length >> 1];
    const top = sorted[sorted.length - 1];
    const bottom = sorted[0];
    const shaped =
      sorted.length >= 20 &&
      bottom >= 0 &&
      top > 0 &&
      top <= 105 &&
      median > bottom + 0.8 * (top - bottom);
    const transmittance = /transm|%t\b/.test(head) || (!/absorb/.test(head) && shaped);
    ys = transmittance ? absorbance(c.ys) : c.ys;
    if (transmittance) note = "transmittance drawn as absorbance";
  }
  if (xs.some((x) => !Number.isFinite(x) || x <= 0))
    throw new SpectrumError(`${name}: a wavenumber that is not a positive number`);
  return { name, xs, ys, note };
}

// The factor that brings the experimental spectrum's highest point within
// [lo, hi], above its lowest there, to `top`; its baseline (the lowest
// point) is moved to zero. Returns {xs, ys, scale} ready to draw.
export function fitTo(exp, lo, hi, top) {
  let min = Infinity;
  let max = -Infinity;
  exp.xs.forEach((x, i) => {
    const y = exp.ys[i];
    if (x < lo || x > hi || !Number.isFinite(y)) return;
    min = Math.min(min, y);
    max = Math.max(max, y);
  });
  if (!(max > min)) return { ...exp, ys: exp.ys.map(() => NaN), scale: 1 };
  const scale = top / (max - min);
  return { ...exp, ys: exp.ys.map((y) => y - min), scale };
}
