// Which of a file's modes are translations or rotations rather than
// vibrations. Some programs (OpenMolcas) list all 3N modes, the rigid
// motions with frequencies near zero (or, at a geometry that is not a
// minimum, well away from it) beside the vibrations; the page marks them
// and selects the first vibration. A molecule of N atoms has 3N - 6
// vibrations, 3N - 5 if it is linear, none if it is one atom; in a cell
// only the three translations are rigid, so 3N - 3. When a file lists
// more modes than that (and no more than 3N), the extra ones are the
// rigid motions: those of the smallest magnitude of frequency.

// Whether every atom lies on one straight line (coordinates in Angstrom,
// as the output gives them to six decimals).
export function isLinear(xyz) {
  if (xyz.length < 3) return true;
  const [a] = xyz;
  const far = xyz.reduce((best, p) => (dist2(p, a) > dist2(best, a) ? p : best), a);
  const u = far.map((v, k) => v - a[k]);
  const len = Math.sqrt(dist2(far, a));
  if (len < 1e-6) return true;
  return xyz.every((p) => {
    const r = p.map((v, k) => v - a[k]);
    const c = [u[1] * r[2] - u[2] * r[1], u[2] * r[0] - u[0] * r[2], u[0] * r[1] - u[1] * r[0]];
    return Math.hypot(...c) / len < 1e-3; // the distance from the line
  });
}

const dist2 = (p, q) => (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2;

export function vibrationCount(xyz, hasCell) {
  const n = xyz.length;
  if (hasCell) return Math.max(0, 3 * n - 3);
  if (n < 2) return 0;
  return 3 * n - (isLinear(xyz) ? 5 : 6);
}

// The indices of the modes that are rigid motions (a Set).
export function rigidModes(modes, xyz, hasCell) {
  const extra = modes.length - vibrationCount(xyz, hasCell);
  if (extra <= 0 || modes.length > 3 * xyz.length) return new Set();
  const size = (m) => (Number.isFinite(m.freq) ? Math.abs(m.freq) : Infinity);
  const order = modes.map((m, i) => i).sort((i, j) => size(modes[i]) - size(modes[j]) || i - j);
  return new Set(order.slice(0, extra));
}

// The mode to select first: the first that is not a rigid motion.
export function firstVibration(modes, rigid) {
  const i = modes.findIndex((m, k) => !rigid.has(k));
  return i >= 0 ? i : 0;
}
