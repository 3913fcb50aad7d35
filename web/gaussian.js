// What the page shows of a molecule and its modes, read from the program's
// own output, as every reader of that layout reads it: the first
// orientation block gives the atoms, its rows of atomic number -2 the cell
// vectors; each frequency block gives up to three modes' frequencies, IR
// intensities and displacements. The Molden file itself is read only by
// the program.

// The values of a "Frequencies --" or "IR Inten    --" line: after the
// 15-column label, one 12-column field for each mode, 23 columns apart
// (read by columns, since a field that overflowed is all asterisks and may
// touch its neighbour).
function modeFields(line) {
  const v = [];
  for (let at = 15; at < line.length; at += 23) v.push(line.slice(at, at + 12).trim());
  return v;
}

const num = (s) => (s.startsWith("*") ? NaN : parseFloat(s)); // "****": a field that overflowed

// The output is read as bytes, a line at a time: a whole output may be
// longer than the engine's longest string (about 512 MiB), while each
// line is short. The bytes are a Uint8Array or an output's blocks read as
// one (chunks.js): only length, at(), indexOf() and subarray() are used.
const latin1 = new TextDecoder("latin1");
const LF = 10;
const CR = 13;

function lineAt(bytes, pos) {
  let end = bytes.indexOf(LF, pos);
  if (end < 0) end = bytes.length;
  if (end > pos && bytes.at(end - 1) === CR) --end;
  return latin1.decode(bytes.subarray(pos, end));
}

function nextLine(bytes, pos) {
  const end = bytes.indexOf(LF, pos);
  return end < 0 ? bytes.length : end + 1;
}

// Where text (ASCII) first occurs in bytes from pos on, or -1. The search
// steps from one occurrence of the text's first letter to the next.
function find(bytes, text, pos) {
  const want = [...text].map((c) => c.charCodeAt(0));
  const anchor = want.findIndex((b) => b !== 0x20);
  for (let at = pos + anchor; ; ++at) {
    at = bytes.indexOf(want[anchor], at);
    if (at < 0) return -1;
    const start = at - anchor;
    let k = 0;
    while (k < want.length && bytes.at(start + k) === want[k]) ++k;
    if (k === want.length) return start;
  }
}

// The atoms, cell vectors and modes of an output.
export function readOutput(bytes) {
  const atoms = []; // {an, xyz}
  const cell = []; // up to three vectors
  let pos = find(bytes, "orientation:", 0);
  if (pos >= 0) {
    for (let k = 0; k < 5; ++k) pos = nextLine(bytes, pos); // title, rules and headings
    for (; pos < bytes.length; pos = nextLine(bytes, pos)) {
      // Center, atomic number and type, then X, Y and Z in 12 columns each
      // from column 34.
      const line = lineAt(bytes, pos);
      const f = line.trim().split(/\s+/);
      if (f.length < 6 || !/^\d+$/.test(f[0])) break;
      const an = parseInt(f[1], 10);
      const xyz = [34, 46, 58].map((c) => num(line.slice(c, c + 12).trim()));
      if (an === -2) cell.push(xyz);
      else atoms.push({ an, xyz });
    }
  }
  // {freq, ir, rmass, frc (null where the output has none), rows: where
  // its atom rows begin, col: 0-2}. The blocks of five modes that come
  // first with --hpmodes ("       Frequencies ---") are not these.
  const modes = [];
  pos = 0;
  for (;;) {
    pos = find(bytes, "\n Frequencies --", pos);
    if (pos < 0) break;
    pos += 1;
    const freqs = modeFields(lineAt(bytes, pos)).map(num);
    const none = freqs.map(() => null);
    let [ir, rmass, frc] = [freqs.map(() => 0), none, none];
    let p = nextLine(bytes, pos);
    for (; p < bytes.length; p = nextLine(bytes, p)) {
      const l = lineAt(bytes, p);
      if (l.startsWith(" IR Inten")) ir = modeFields(l).map(num);
      else if (l.startsWith(" Red. masses --")) rmass = modeFields(l).map(num);
      else if (l.startsWith(" Frc consts  --")) frc = modeFields(l).map(num);
      if (l.startsWith("  Atom  AN")) break;
    }
    const rows = nextLine(bytes, p);
    freqs.forEach((freq, col) =>
      modes.push({ freq, ir: ir[col], rmass: rmass[col], frc: frc[col], rows, col }),
    );
    pos = rows;
  }
  return { atoms, cell, modes };
}

// The displacements of one mode, x y z for each atom, from its block.
export function displacements(bytes, mode, natoms) {
  const d = new Float64Array(3 * natoms);
  let pos = mode.rows;
  for (let a = 0; a < natoms; ++a, pos = nextLine(bytes, pos)) {
    const f = lineAt(bytes, pos).trim().split(/\s+/);
    for (let k = 0; k < 3; ++k) d[3 * a + k] = num(f[2 + 3 * mode.col + k] || "0");
  }
  return d;
}

// The thermochemistry summary, as the output gives it: the temperature
// (K) and pressure (atm), the zero-point, energy, enthalpy and Gibbs
// free energy corrections (hartree), and the entropy (cal/(mol K)) where
// the table of E (Thermal), CV and S is written. null without a summary.
// The summary follows the frequency blocks: from, where the search
// begins, may be where the last of them is, so that the (long) blocks are
// not searched.
export function readThermo(bytes, from = 0) {
  let at = -1;
  for (
    let p = find(bytes, "\n Temperature ", from);
    p >= 0;
    p = find(bytes, "\n Temperature ", p + 1)
  )
    at = p;
  if (at < 0) return null;
  const m = /Temperature\s+(\S+)\s+Kelvin\.\s+Pressure\s+(\S+)\s+Atm\./.exec(lineAt(bytes, at + 1));
  if (!m) return null;
  const t = {
    temperature: num(m[1]),
    pressure: num(m[2]),
    zeroPoint: null,
    energy: null,
    enthalpy: null,
    gibbs: null,
    entropy: null,
  };
  const labels = [
    ["zeroPoint", " Zero-point correction="],
    ["energy", " Thermal correction to Energy="],
    ["enthalpy", " Thermal correction to Enthalpy="],
    ["gibbs", " Thermal correction to Gibbs Free Energy="],
  ];
  // The lines after the temperature, up to the end of the file.
  let thermal = false;
  for (let p = nextLine(bytes, at + 1); p < bytes.length; p = nextLine(bytes, p)) {
    const l = lineAt(bytes, p);
    for (const [k, label] of labels)
      if (l.startsWith(label)) t[k] = num(l.slice(label.length).trim());
    if (/^\s+E \(Thermal\)\s+CV\s+S/.test(l)) thermal = true;
    else if (thermal && l.startsWith(" Total ")) {
      t.entropy = num(l.trim().split(/\s+/)[3]);
      thermal = false;
    }
  }
  return t;
}
