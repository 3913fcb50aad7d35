// JCAMP-DX, the exchange format of spectroscopy programs: the computed
// curve written as a version 4.24 infrared spectrum, and spectra of
// other programs and databases read back (XYDATA in any of the ASDF
// forms: plain, squeezed, difference and duplicate; XYPOINTS and PEAK
// TABLE as X,Y pairs).

// Writes evenly spaced points (rising xs) as ##XYDATA=(X++(Y..Y)): each
// line an abscissa in units of XFACTOR, then ordinates in units of
// YFACTOR, whole numbers separated by blanks, at most 80 characters.
// `labels`: further ##LABEL=value lines for the header.
export function jcampText({
  title,
  origin,
  owner = "",
  xs,
  ys,
  yunits = "ABSORBANCE",
  labels = [],
}) {
  const n = xs.length;
  if (n < 2) throw new Error("a spectrum needs at least two points");
  const deltax = (xs[n - 1] - xs[0]) / (n - 1);
  let maxy = -Infinity;
  let miny = Infinity;
  for (const y of ys) ((maxy = Math.max(maxy, y)), (miny = Math.min(miny, y)));
  // YFACTOR: the largest ordinate as a whole number of up to 9 digits.
  const big = Math.max(Math.abs(maxy), Math.abs(miny));
  const yfactor = big > 0 ? Math.pow(10, Math.floor(Math.log10(big)) - 8) : 1;
  // XFACTOR: so that every abscissa on a line is a whole number.
  const xfactor =
    Math.abs(deltax - Math.round(deltax)) < 1e-9 && Math.abs(xs[0] - Math.round(xs[0])) < 1e-9
      ? 1
      : 1e-6;
  const num = (v) => String(+v.toPrecision(12));
  const head = [
    `##TITLE=${title}`,
    "##JCAMP-DX=4.24",
    "##DATA TYPE=INFRARED SPECTRUM",
    `##ORIGIN=${origin}`,
    `##OWNER=${owner}`,
    ...labels.map(([k, v]) => `##${k}=${v}`),
    "##XUNITS=1/CM",
    `##YUNITS=${yunits}`,
    `##XFACTOR=${num(xfactor)}`,
    `##YFACTOR=${num(yfactor)}`,
    `##FIRSTX=${num(xs[0])}`,
    `##LASTX=${num(xs[n - 1])}`,
    `##DELTAX=${num(deltax)}`,
    `##MAXY=${num(maxy)}`,
    `##MINY=${num(miny)}`,
    `##NPOINTS=${n}`,
    `##FIRSTY=${num(ys[0])}`,
    "##XYDATA=(X++(Y..Y))",
  ];
  const lines = [];
  let i = 0;
  while (i < n) {
    let line = String(Math.round(xs[i] / xfactor));
    do {
      const y = " " + Math.round(ys[i] / yfactor);
      if (line.length + y.length > 80) break;
      line += y;
      ++i;
    } while (i < n);
    lines.push(line);
  }
  // A header line keeps to 80 characters, as every line of the format.
  const fit = (l) => (l.length > 80 ? l.slice(0, 80) : l);
  return [...head.map(fit), ...lines, "##END="].join("\r\n") + "\r\n";
}

export class JcampError extends Error {}

// A label as JCAMP-DX compares them: upper case, without blanks, dashes,
// slashes and underscores.
const labelKey = (s) => s.toUpperCase().replace(/[\s\-/_]/g, "");

// The labelled data records of the first block that holds a spectrum:
// [{key, label, value (the text after "=", with its continuation lines)}].
// first: the line number (from 1) of the record's first line after its label.
function records(text) {
  const out = [];
  text.split(/\r\n|\r|\n/).forEach((raw, k) => {
    const line = raw.replace(/\$\$.*$/, ""); // a comment to the end of the line
    const m = /^\s*##([^=]*)=(.*)$/.exec(line);
    if (m)
      out.push({
        key: labelKey(m[1]),
        label: m[1].trim(),
        value: m[2].trim(),
        lines: [],
        first: k + 2,
      });
    else if (out.length) out[out.length - 1].lines.push(line);
  });
  return out;
}

const SQZ = {
  "@": 0,
  A: 1,
  B: 2,
  C: 3,
  D: 4,
  E: 5,
  F: 6,
  G: 7,
  H: 8,
  I: 9,
  a: -1,
  b: -2,
  c: -3,
  d: -4,
  e: -5,
  f: -6,
  g: -7,
  h: -8,
  i: -9,
};
const DIF = {
  "%": 0,
  J: 1,
  K: 2,
  L: 3,
  M: 4,
  N: 5,
  O: 6,
  P: 7,
  Q: 8,
  R: 9,
  j: -1,
  k: -2,
  l: -3,
  m: -4,
  n: -5,
  o: -6,
  p: -7,
  q: -8,
  r: -9,
};
const DUP = { S: 1, T: 2, U: 3, V: 4, W: 5, X: 6, Y: 7, Z: 8, s: 9 };

// One line of (X++(Y..Y)) data in any ASDF form: its tokens, each
// {kind: "value" | "dif" | "dup", text}, the text ready for Number().
function tokens(line, where) {
  const out = [];
  let cur = null;
  const start = (kind, text) => {
    if (cur) out.push(cur);
    cur = { kind, text };
  };
  for (let i = 0; i < line.length; ++i) {
    const ch = line[i];
    if (ch === " " || ch === "\t" || ch === ",") {
      if (cur) (out.push(cur), (cur = null));
    } else if (/[0-9.]/.test(ch)) {
      if (!cur) start("value", "");
      cur.text += ch;
    } else if (ch === "+" || ch === "-") {
      // A sign after an exponent's E belongs to the number.
      if (cur && cur.kind === "value" && /[0-9.][Ee]$/.test(cur.text)) cur.text += ch;
      else start("value", ch);
    } else if (
      (ch === "E" || ch === "e") &&
      cur &&
      cur.kind === "value" &&
      /[0-9.]$/.test(cur.text) &&
      /[+-]/.test(line[i + 1] || "")
    ) {
      cur.text += "E";
    } else if (ch in SQZ) start("value", String(SQZ[ch]).replace(/^(-?)/, "$1"));
    else if (ch in DIF) start("dif", String(DIF[ch]));
    else if (ch in DUP) start("dup", String(DUP[ch]));
    else if (ch === "?") start("value", "NaN");
    else throw new JcampError(`${where}: "${ch}" is not a JCAMP-DX number character`);
  }
  if (cur) out.push(cur);
  return out;
}

// The ordinates of (X++(Y..Y)) lines, in order. A line whose last
// ordinate is a difference is followed by a line whose first ordinate
// repeats it (the Y check), which is dropped.
function xyData(lines, firstLine) {
  const ys = [];
  let checkNext = false;
  lines.forEach((line, k) => {
    const where = `line ${firstLine + k}`;
    if (!line.trim()) return;
    const t = tokens(line, where);
    if (!t.length) return;
    if (t[0].kind !== "value")
      throw new JcampError(`${where}: the line does not begin with an abscissa`);
    const fromHere = ys.length;
    let lastKind = null;
    let lastDif = 0;
    for (const tok of t.slice(1)) {
      const v = Number(tok.text);
      if (tok.kind !== "value" && !Number.isFinite(v))
        throw new JcampError(`${where}: "${tok.text}" is not a number`);
      if (tok.kind === "value") {
        if (tok.text !== "NaN" && !Number.isFinite(v))
          throw new JcampError(`${where}: "${tok.text}" is not a number`);
        (ys.push(v), (lastKind = "value"));
      } else if (tok.kind === "dif") {
        if (!ys.length) throw new JcampError(`${where}: a difference with no ordinate before it`);
        (ys.push(ys[ys.length - 1] + v), (lastKind = "dif"), (lastDif = v));
      } else {
        if (!lastKind) throw new JcampError(`${where}: a repeat count with nothing to repeat`);
        for (let r = 1; r < v; ++r)
          ys.push(lastKind === "dif" ? ys[ys.length - 1] + lastDif : ys[ys.length - 1]);
      }
    }
    if (checkNext && ys.length > fromHere) {
      // The check value opens this line; the previous line's last value is kept.
      ys.splice(fromHere, 1);
    }
    checkNext = lastKind === "dif";
  });
  return ys;
}

// Pairs (XY..XY) of XYPOINTS or PEAK TABLE: numbers two by two, separated
// by commas, semicolons or blanks.
function xyPairs(lines, firstLine) {
  const xs = [];
  const ys = [];
  lines.forEach((line, k) => {
    for (const f of line.split(/[,;\s]+/).filter(Boolean)) {
      const v = Number(f);
      if (!Number.isFinite(v))
        throw new JcampError(`line ${firstLine + k}: "${f}" is not a number`);
      (xs.length > ys.length ? ys : xs).push(v);
    }
  });
  return { xs, ys };
}

// A spectrum read from JCAMP-DX text: {title, xs, ys, xunits, yunits},
// xs and ys as the file gives them (FACTORs applied), in the file's order.
export function readJcamp(text) {
  const recs = records(text);
  if (!recs.length || recs[0].key !== "TITLE")
    throw new JcampError('not JCAMP-DX: the text does not begin with "##TITLE="');
  const get = (k) => {
    const r = recs.find((x) => x.key === k);
    return r ? r.value : undefined;
  };
  const number = (k, fallback) => {
    const v = get(k);
    if (v === undefined) {
      if (fallback !== undefined) return fallback;
      throw new JcampError(`the label ##${k}= is missing`);
    }
    const n = Number(v);
    if (!Number.isFinite(n)) throw new JcampError(`##${k}=${v}: not a number`);
    return n;
  };
  if (get("NTUPLES") !== undefined)
    throw new JcampError(
      "JCAMP-DX NTUPLES (several spectra in one table) is not read: save the spectrum as XYDATA",
    );
  const xfactor = number("XFACTOR", 1);
  const yfactor = number("YFACTOR", 1);
  const data = recs.find((r) => r.key === "XYDATA");
  const pairs = recs.find((r) => r.key === "XYPOINTS" || r.key === "PEAKTABLE");
  let xs;
  let ys;
  if (data) {
    if (labelKey(data.value) !== "(X++(Y..Y))")
      throw new JcampError(`##XYDATA=${data.value}: only (X++(Y..Y)) is read`);
    ys = xyData(data.lines, data.first).map((y) => y * yfactor);
    const firstx = number("FIRSTX");
    const lastx = number("LASTX");
    const npoints = number("NPOINTS");
    if (ys.length !== npoints)
      throw new JcampError(`##NPOINTS=${npoints}, but the data hold ${ys.length} points`);
    xs = ys.map((_, i) => (npoints > 1 ? firstx + ((lastx - firstx) * i) / (npoints - 1) : firstx));
  } else if (pairs) {
    const p = xyPairs(pairs.lines, pairs.first);
    if (p.xs.length !== p.ys.length) throw new JcampError(`##${pairs.label}=: an X without its Y`);
    xs = p.xs.map((x) => x * xfactor);
    ys = p.ys.map((y) => y * yfactor);
  } else
    throw new JcampError("no spectrum in the file: no ##XYDATA=, ##XYPOINTS= or ##PEAK TABLE=");
  return {
    title: get("TITLE"),
    xs,
    ys,
    xunits: (get("XUNITS") || "").toUpperCase(),
    yunits: (get("YUNITS") || "").toUpperCase(),
  };
}
