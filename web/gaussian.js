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

function lineAt(text, pos) {
  const end = text.indexOf("\n", pos);
  return text.slice(pos, end < 0 ? text.length : end).replace(/\r$/, "");
}

function nextLine(text, pos) {
  const end = text.indexOf("\n", pos);
  return end < 0 ? text.length : end + 1;
}

export function readOutput(text) {
  const atoms = []; // {z, x, y, z}
  const cell = []; // up to three vectors
  let pos = text.indexOf("orientation:");
  if (pos >= 0) {
    for (let k = 0; k < 5; ++k) pos = nextLine(text, pos); // title, rules and headings
    for (; pos < text.length; pos = nextLine(text, pos)) {
      // Center, atomic number and type, then X, Y and Z in 12 columns each
      // from column 34.
      const line = lineAt(text, pos);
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
    pos = text.indexOf("\n Frequencies --", pos);
    if (pos < 0) break;
    pos += 1;
    const freqs = modeFields(lineAt(text, pos)).map(num);
    const none = freqs.map(() => null);
    let [ir, rmass, frc] = [freqs.map(() => 0), none, none];
    let p = nextLine(text, pos);
    for (; p < text.length; p = nextLine(text, p)) {
      const l = lineAt(text, p);
      if (l.startsWith(" IR Inten")) ir = modeFields(l).map(num);
      else if (l.startsWith(" Red. masses --")) rmass = modeFields(l).map(num);
      else if (l.startsWith(" Frc consts  --")) frc = modeFields(l).map(num);
      if (l.startsWith("  Atom  AN")) break;
    }
    const rows = nextLine(text, p);
    freqs.forEach((freq, col) =>
      modes.push({ freq, ir: ir[col], rmass: rmass[col], frc: frc[col], rows, col }),
    );
    pos = rows;
  }
  return { atoms, cell, modes };
}

// The displacements of one mode, x y z for each atom, from its block.
export function displacements(text, mode, natoms) {
  const d = new Float64Array(3 * natoms);
  let pos = mode.rows;
  for (let a = 0; a < natoms; ++a, pos = nextLine(text, pos)) {
    const f = lineAt(text, pos).trim().split(/\s+/);
    for (let k = 0; k < 3; ++k) d[3 * a + k] = num(f[2 + 3 * mode.col + k] || "0");
  }
  return d;
}

// The thermochemistry summary, as the output gives it: the temperature
// (K) and pressure (atm), the zero-point, energy, enthalpy and Gibbs
// free energy corrections (hartree), and the entropy (cal/(mol K)) where
// the table of E (Thermal), CV and S is written. null without a summary.
export function readThermo(text) {
  const at = text.lastIndexOf("\n Temperature ");
  if (at < 0) return null;
  const line = lineAt(text, at + 1);
  const m = /Temperature\s+(\S+)\s+Kelvin\.\s+Pressure\s+(\S+)\s+Atm\./.exec(line);
  if (!m) return null;
  const after = text.slice(at);
  const value = (label) => {
    const r = new RegExp(`\\n ${label.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}=\\s*(\\S+)`).exec(
      after,
    );
    return r ? num(r[1]) : null;
  };
  const total = /\n\s+E \(Thermal\)[^\n]*\n[^\n]*\n Total\s+(\S+)\s+(\S+)\s+(\S+)/.exec(text);
  return {
    temperature: num(m[1]),
    pressure: num(m[2]),
    zeroPoint: value("Zero-point correction"),
    energy: value("Thermal correction to Energy"),
    enthalpy: value("Thermal correction to Enthalpy"),
    gibbs: value("Thermal correction to Gibbs Free Energy"),
    entropy: total ? num(total[3]) : null,
  };
}
