// The molecule view (3Dmol.js): the atoms of the program's output, the
// cell's edges when there is one, and one mode moving. The model is built
// once per mode and amplitude; 3Dmol then only steps through its frames.
// Large molecules are drawn as small spheres and lines, with fewer frames,
// so that each frame stays cheap.

const LARGE = 300; // atoms

export function moleculeView(el) {
  const viewer = $3Dmol.createViewer(el, { backgroundColor: "white", antialias: true });
  let shown = null; // {view, disp, amplitude}

  // The axes turned (a cyclic exchange, so a rotation) to put the one in
  // which the atoms spread least towards the viewer: a planar or linear
  // molecule is seen face-on, not edge-on. Only the picture turns.
  let turn = (p) => p;
  function chooseTurn(view) {
    const spread = [0, 1, 2].map((k) => {
      const v = view.atoms.map((a) => a.xyz[k]);
      return v.length ? Math.max(...v) - Math.min(...v) : 0;
    });
    const least = spread.indexOf(Math.min(...spread));
    turn =
      least === 0 ? (p) => [p[1], p[2], p[0]] : least === 1 ? (p) => [p[2], p[0], p[1]] : (p) => p;
  }

  function xyz(view, disp, scale) {
    const rows = view.atoms.map((a, i) => {
      const d = disp
        ? [disp[3 * i], disp[3 * i + 1], disp[3 * i + 2]].map((v) => (isFinite(v) ? v * scale : 0))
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

  function show(view, disp, amplitude, keepCamera) {
    shown = { view, disp, amplitude };
    const camera = keepCamera ? viewer.getView() : null;
    viewer.stopAnimate();
    viewer.clear();
    if (!keepCamera) chooseTurn(view);
    const large = view.atoms.length > LARGE;
    drawCell(view.cell);
    if (view.atoms.length === 0) {
      // Nothing to draw but the cell, if any.
      if (view.cell.length === 3) viewer.zoomTo();
      viewer.render();
      return;
    }
    const m = viewer.addModel(xyz(view, disp, 1), "xyz");
    m.setStyle(
      {},
      large
        ? { line: {}, sphere: { scale: 0.15 } }
        : { stick: { radius: 0.12 }, sphere: { scale: 0.25 } },
    );
    if (disp) {
      m.vibrate(large ? 6 : 12, amplitude, true);
      viewer.animate({ loop: "backAndForth", interval: large ? 120 : 60 });
    }
    if (camera) viewer.setView(camera);
    else {
      viewer.zoomTo();
      if (view.cell.length !== 3) viewer.zoom(view.atoms.length < 10 ? 2 : 1.1); // a few atoms would look lost
    }
    viewer.render();
  }

  return {
    show: (view) => show(view, null, 1, false),
    animate: (view, disp, amplitude) => show(view, disp, amplitude, shown && shown.view === view),
    clear() {
      shown = null;
      viewer.stopAnimate();
      viewer.clear();
      viewer.render();
    },
    resize: () => viewer.resize(),
  };
}
