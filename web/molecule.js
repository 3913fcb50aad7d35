// The molecule view (3Dmol.js): the atoms of the program's output, the
// cell's edges when there is one, and one mode moving. The models are made
// once per mode and amplitude; the motion then only steps through them.
// Large molecules are drawn as small spheres and lines, with fewer frames,
// so that each frame stays cheap.

const LARGE = 300; // atoms
const STYLE = {
  small: { stick: { radius: 0.12 }, sphere: { scale: 0.25 } },
  large: { line: {}, sphere: { scale: 0.15 } },
};

// How far the atoms spread along x, y and z (the largest coordinate less
// the smallest), in one pass over them: a spread call's arguments would
// overflow the stack for a large molecule.
export function spreads(atoms) {
  if (atoms.length === 0) return [0, 0, 0];
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  for (const a of atoms)
    for (let k = 0; k < 3; ++k) {
      lo[k] = Math.min(lo[k], a.xyz[k]);
      hi[k] = Math.max(hi[k], a.xyz[k]);
    }
  return hi.map((h, k) => h - lo[k]);
}

// Where the browser gives the page no WebGL (3Dmol.js then makes no
// viewer, or throws), the molecule is not drawn and its pane says so; the
// rest of the page works.
function noMolecule(el) {
  const note = document.createElement("p");
  note.className = "unavailable";
  note.textContent =
    "The molecule cannot be drawn: this browser gives the page no WebGL. " +
    "The outputs, the modes and the spectrum are all here.";
  el.replaceChildren(note);
  const nothing = () => {};
  return {
    show: nothing,
    build: nothing,
    draw: nothing,
    animate: nothing,
    clear: nothing,
    resize: nothing,
  };
}

// Whether the browser draws WebGL in software (no GPU, or one it does not
// use): there, antialiasing makes each frame of a large molecule about six
// times as long (some 50 ms instead of 8 for 1000 atoms), so it is left off.
function softwareWebGL() {
  try {
    const gl = document.createElement("canvas").getContext("webgl");
    const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    gl?.getExtension("WEBGL_lose_context")?.loseContext();
    return /swiftshader|llvmpipe|softpipe|software/i.test(name);
  } catch {
    return false;
  }
}

export function moleculeView(el) {
  let viewer = null;
  try {
    viewer = $3Dmol.createViewer(el, { backgroundColor: "white", antialias: !softwareWebGL() });
  } catch {
    viewer = null;
  }
  if (!viewer) return noMolecule(el);
  let shown = null; // {view, disp, amplitude}

  // The axes turned (a cyclic exchange, so a rotation) to put the one in
  // which the atoms spread least towards the viewer: a planar or linear
  // molecule is seen face-on, not edge-on. Only the picture turns.
  let turn = (p) => p;
  function chooseTurn(view) {
    const spread = spreads(view.atoms);
    const least = spread.indexOf(Math.min(...spread));
    turn =
      least === 0 ? (p) => [p[1], p[2], p[0]] : least === 1 ? (p) => [p[2], p[0], p[1]] : (p) => p;
  }

  function xyz(view) {
    const rows = view.atoms.map((a, i) => `${view.symbols[i]} ${turn(a.xyz).join(" ")}`);
    return `${rows.length}\n\n${rows.join("\n")}\n`;
  }

  // A moving mode: one model for each frame, its atoms displaced by a
  // share of the mode, with the bonds of the molecule at rest. A frame's
  // model is made when the motion first reaches it, and from then on only
  // shown or hidden: a step of the motion is one drawing of the scene,
  // with nothing made again and nothing left for the collector.
  let motion = null; // the timer of the motion shown

  function stopMotion() {
    if (motion) clearInterval(motion);
    motion = null;
  }

  function startMotion(rest, view, disp, amplitude, style, large) {
    const half = large ? 6 : 12; // frames each way
    const atoms = rest.selectedAtoms({});
    const moves = view.atoms.map((_, i) =>
      turn([disp[3 * i], disp[3 * i + 1], disp[3 * i + 2]].map((v) => (isFinite(v) ? v : 0))),
    );
    const frames = []; // by displacement, from -half to +half
    frames[half] = rest;
    function frame(k) {
      const share = ((k - half) * amplitude) / half;
      const m = viewer.addModel();
      m.addAtoms(
        atoms.map((a, i) => ({
          elem: a.elem,
          index: a.index,
          x: a.x + share * moves[i][0],
          y: a.y + share * moves[i][1],
          z: a.z + share * moves[i][2],
          bonds: a.bonds,
          bondOrder: a.bondOrder,
        })),
      );
      m.setStyle({}, style);
      m.hide();
      return m;
    }
    // Back and forth: rest to one end, to the other, and back to rest.
    const order = [];
    for (let k = half; k <= 2 * half; ++k) order.push(k);
    for (let k = 2 * half - 1; k >= 0; --k) order.push(k);
    for (let k = 1; k < half; ++k) order.push(k);
    let at = 0;
    let showing = rest;
    motion = setInterval(
      () => {
        at = (at + 1) % order.length;
        const k = order[at];
        frames[k] ??= frame(k);
        showing.hide();
        frames[k].show();
        showing = frames[k];
        viewer.render();
      },
      large ? 120 : 60,
    );
  }

  function drawCell(cell) {
    if (cell.length !== 3) return;
    const [a, b, c] = cell.map(turn);
    const add = (p, q) => p.map((v, k) => v + q[k]);
    const o = [0, 0, 0];
    const corners = [o, a, b, c, add(a, b), add(a, c), add(b, c), add(add(a, b), c)];
    const edges = [
      [0, 1],
      [0, 2],
      [0, 3],
      [1, 4],
      [1, 5],
      [2, 4],
      [2, 6],
      [3, 5],
      [3, 6],
      [4, 7],
      [5, 7],
      [6, 7],
    ];
    const pt = (p) => ({ x: p[0], y: p[1], z: p[2] });
    for (const [i, j] of edges)
      viewer.addLine({ start: pt(corners[i]), end: pt(corners[j]), color: "#555", dashed: false });
    // The corners as atoms that are not drawn, so that the view takes in
    // the whole cell.
    const rows = corners.map((p) => `X ${p.join(" ")}`).join("\n");
    viewer.addModel(`8\n\n${rows}\n`, "xyz").setStyle({}, {});
  }

  // Everything taken out of the scene without drawing it: 3Dmol's clear()
  // draws the scene after each kind it removes, and each drawing of a
  // large molecule is a long frame with a software renderer.
  function quietClear() {
    stopMotion();
    viewer.removeAllModels();
    viewer.removeAllShapes();
  }

  // The scene is drawn once, by render() at the end: zoomTo(), zoom() and
  // setView() draw too, but before render() the new model has no geometry
  // yet, so those drawings are of an empty scene and cheap.
  function show(view, disp, amplitude, keepCamera, drawNow = true) {
    shown = { view, disp, amplitude };
    const camera = keepCamera ? viewer.getView() : null;
    quietClear();
    if (!keepCamera) chooseTurn(view);
    const large = view.atoms.length > LARGE;
    drawCell(view.cell);
    if (view.atoms.length === 0) {
      // Nothing to draw but the cell, if any.
      if (view.cell.length === 3) viewer.zoomTo();
      viewer.render();
      return;
    }
    const m = viewer.addModel(xyz(view), "xyz");
    const style = large ? STYLE.large : STYLE.small;
    m.setStyle({}, style);
    if (disp) startMotion(m, view, disp, amplitude, style, large);
    if (camera) viewer.setView(camera);
    else {
      viewer.zoomTo();
      if (view.cell.length !== 3) viewer.zoom(view.atoms.length < 10 ? 2 : 1.1); // a few atoms would look lost
    }
    if (drawNow) viewer.render();
  }

  // The renderer's shader programs made once while the page is idle, on a
  // molecule of two atoms in both styles, rather than in the first frame
  // that draws a file (a software renderer takes some 50 ms for them).
  const warm = () => {
    if (shown) return;
    try {
      const m = viewer.addModel("2\n\nC 0 0 0\nO 0 0 1.2\n", "xyz");
      for (const style of [STYLE.large, STYLE.small]) {
        m.setStyle({}, style);
        viewer.render();
      }
    } catch {
      // Only a head start: a file's drawing says what fails.
    }
    if (!shown) (quietClear(), viewer.render());
  };
  (self.requestIdleCallback || setTimeout)(warm);

  return {
    show: (view) => show(view, null, 1, false),
    // show() in two halves, for two frames: the scene made, then drawn
    // (the drawing builds its geometry).
    build: (view) => show(view, null, 1, false, false),
    draw: () => viewer.render(),
    animate: (view, disp, amplitude) => show(view, disp, amplitude, shown && shown.view === view),
    clear() {
      shown = null;
      quietClear();
      viewer.render();
    },
    resize: () => viewer.resize(),
  };
}
