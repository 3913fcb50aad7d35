// The molecule view (3Dmol.js): the atoms of the program's output, the
// cell's edges when there is one, and one mode moving, with its
// displacement arrows on the atoms on request. The model is built once
// per mode, amplitude and arrows; 3Dmol then only steps through its
// frames, at the chosen speed. Large molecules are drawn as small spheres
// and lines, with fewer frames, so that each frame stays cheap. The
// frames of one loop can be taken as pictures, for the exported
// animations.

import { later } from "./frames.js";

const LARGE = 300; // atoms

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
  const noFrames = async () => {
    throw new Error("the molecule is not drawn in this browser (no WebGL)");
  };
  return {
    show: nothing,
    build: nothing,
    draw: nothing,
    animate: nothing,
    clear: nothing,
    resize: nothing,
    frames: noFrames,
    interval: () => 60,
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

const STYLE = {
  small: { stick: { radius: 0.12 }, sphere: { scale: 0.25 } },
  large: { line: {}, sphere: { scale: 0.15 } },
};

export function moleculeView(el) {
  let viewer = null;
  try {
    viewer = $3Dmol.createViewer(el, { backgroundColor: "white", antialias: !softwareWebGL() });
  } catch {
    viewer = null;
  }
  if (!viewer) return noMolecule(el);
  let shown = null; // {view, disp, look: {amplitude, speed, arrows}}
  let interval = 60; // ms from one frame to the next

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

  // The atoms as an XYZ file, in the turned axes, each with its
  // displacement (3Dmol's vibrate() reads them).
  function xyz(view, disp) {
    const rows = view.atoms.map((a, i) => {
      const d = disp
        ? [disp[3 * i], disp[3 * i + 1], disp[3 * i + 2]].map((v) => (isFinite(v) ? v : 0))
        : [0, 0, 0];
      return `${view.symbols[i]} ${turn(a.xyz).join(" ")} ${turn(d).join(" ")}`;
    });
    return `${rows.length}\n\n${rows.join("\n")}\n`;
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
    finishing = null;
    viewer.stopAnimate();
    viewer.removeAllModels();
    viewer.removeAllShapes();
  }

  // The bonds 3Dmol found between the file's atoms, for each atom: each
  // mode's model takes them rather than have them found again (for a
  // large molecule that is about half the work of a mode selected).
  let bonded = null; // {view, bonds: [[bonds, bondOrder]] by atom}
  function modelOf(view, disp) {
    const known = bonded && bonded.view === view;
    const m = viewer.addModel(xyz(view, disp), "xyz", known ? { assignBonds: false } : {});
    const atoms = m.selectedAtoms({});
    if (!known) bonded = { view, bonds: atoms.map((a) => [a.bonds, a.bondOrder]) };
    else atoms.forEach((a, i) => ([a.bonds, a.bondOrder] = bonded.bonds[i]));
    return m;
  }

  // The scene is drawn once, by render() at the end (unless drawNow is
  // false: the caller draws it in a frame of its own): zoomTo(), zoom()
  // and setView() draw too, but before render() the new model has no
  // geometry yet, so those drawings are of an empty scene and cheap. A
  // moving mode is made in this frame and set going and drawn in the
  // next, each about half the work.
  let finishing = null; // the second half of a show, while it is to come
  function show(view, disp, look, keepCamera, drawNow = true) {
    shown = { view, disp, look };
    const { amplitude, speed, arrows } = look;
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
    const m = modelOf(view, disp);
    m.setStyle({}, large ? STYLE.large : STYLE.small);
    if (disp) {
      // Arrows from each atom along its displacement (3Dmol draws them in
      // every frame).
      const arrowSpec = arrows
        ? { radius: large ? 0.03 : 0.06, mid: 0.75, color: "#1f5fbf" }
        : undefined;
      m.vibrate(large ? 6 : 12, amplitude, true, arrows ? viewer : undefined, arrowSpec);
      interval = Math.round((large ? 120 : 60) / (speed || 1));
    }
    const finish = () => {
      if (disp) viewer.animate({ loop: "backAndForth", interval });
      if (camera) viewer.setView(camera);
      else {
        viewer.zoomTo();
        if (view.cell.length !== 3) viewer.zoom(view.atoms.length < 10 ? 2 : 1.1); // a few atoms would look lost
      }
      if (drawNow) viewer.render();
    };
    if (!disp || !drawNow) return finish();
    finishing = finish;
    later(finishNow);
  }
  // The second half now, if it is still to come; false when it is not
  // (a show or a clear came between), which gives its frame to other work.
  function finishNow() {
    const finish = finishing;
    finishing = null;
    if (!finish) return false;
    finish();
  }

  // The pictures of one loop of the animation (forth and back, without
  // repeating its ends), at most `width` pixels wide: RGBA bytes each.
  async function frames(width) {
    finishNow();
    viewer.stopAnimate();
    const n = viewer.getNumFrames();
    const order = [
      ...Array(n).keys(),
      ...[...Array(Math.max(0, n - 2)).keys()].map((k) => n - 2 - k),
    ];
    const gl = viewer.getCanvas();
    const scale = Math.min(1, width / gl.width);
    const [w, h] = [Math.round(gl.width * scale), Math.round(gl.height * scale)];
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [w, h];
    const g = canvas.getContext("2d", { willReadFrequently: true });
    const pixels = [];
    for (const k of order) {
      await viewer.setFrame(k);
      viewer.render();
      g.fillStyle = "white";
      g.fillRect(0, 0, w, h);
      g.drawImage(gl, 0, 0, w, h); // read at once, before the canvas is cleared
      pixels.push(new Uint8Array(g.getImageData(0, 0, w, h).data.buffer));
    }
    return { pixels, width: w, height: h };
  }

  const still = { amplitude: 1, speed: 1, arrows: false };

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
    show: (view) => show(view, null, still, false),
    // show() in two halves, for two frames: the scene made, then drawn
    // (the drawing builds its geometry).
    build: (view) => show(view, null, still, false, false),
    draw: () => viewer.render(),
    animate: (view, disp, look) => show(view, disp, look, shown && shown.view === view),
    frames,
    interval: () => interval,
    clear() {
      shown = null;
      quietClear();
      viewer.render();
    },
    resize: () => viewer.resize(),
  };
}
