// The page: files in, the worker converts, the file list, the molecule and
// the spectrum show what the program gave.
import { fileList } from "./files.js";
import { moleculeView } from "./molecule.js";
import { spectrumView } from "./spectrum.js";

const $ = (id) => document.getElementById(id);
const worker = new Worker(
  URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" }))
);
const files = new Map(); // id -> file record
let nextId = 1;
let selected = null;
let pendingFlow = null; // {id, t0}: timing of a drop to its first picture

const list = fileList($("files"), {
  select: (f) => select(f),
  remove(f) {
    files.delete(f.id);
    worker.postMessage({ kind: "forget", id: f.id });
    if (f.url) URL.revokeObjectURL(f.url);
    list.drop(f);
    if (selected === f) select([...files.values()].find((g) => g.state === "written") || null);
  },
  reconvert: (f, opts) => convert(f, opts),
});
const molecule = moleculeView($("molecule"));
const spectrum = spectrumView($("spectrum"), (i) => selectMode(i));

function options() {
  return { compat: $("compat").checked, kmmol: $("kmmol").checked };
}

function convert(f, opts) {
  Object.assign(f, opts);
  f.state = "converting";
  f.pct = -1;
  list.render(f);
  worker.postMessage({ kind: "convert", id: f.id, name: f.name, bytes: f.bytes, compat: f.compat, kmmol: f.kmmol });
}

async function addFiles(fileObjects) {
  const t0 = performance.now();
  let first = null;
  for (const file of fileObjects) {
    const f = { id: nextId++, name: file.name, bytes: await file.arrayBuffer(), ...options() };
    files.set(f.id, f);
    first = first || f;
    convert(f, {});
  }
  if (first) pendingFlow = { id: first.id, t0 };
}

worker.onmessage = (e) => {
  const m = e.data;
  if (m.kind === "ready") {
    // The program is loaded: how long that took from the page's start.
    document.body.dataset.ready = Math.round(performance.now());
    return;
  }
  const f = files.get(m.id);
  if (!f) return;
  if (m.kind === "progress") {
    f.pct = m.pct;
    list.render(f);
  } else if (m.kind === "done") {
    if (pendingFlow && pendingFlow.id === f.id) pendingFlow.doneAt = performance.now();
    if (f.url) URL.revokeObjectURL(f.url);
    f.url = m.outBytes ? URL.createObjectURL(new Blob([m.outBytes], { type: "text/plain" })) : null;
    Object.assign(f, { state: m.status === 0 && m.outBytes ? "written" : "failed", stderr: m.stderr, outName: m.outName, view: m.view, convertMs: m.convertMs, memoryBytes: m.memoryBytes });
    list.render(f);
    if (f.state === "written" && (selected === f || !selected || selected.state !== "written" || (pendingFlow && pendingFlow.id === f.id)))
      select(f);
    else if (f.state === "failed" && selected === f) select(null);
  } else if (m.kind === "mode" && f === selected && m.mode === f.mode) {
    f.disp = m.disp;
    molecule.animate(f.view, f.disp, Number($("amplitude").value));
  }
};

function select(f) {
  if (selected && selected !== f) (selected.selected = false), list.render(selected);
  selected = f;
  if (!f || f.state !== "written") {
    $("title").textContent = "No file selected";
    $("mode-label").textContent = "";
    $("modes").querySelector("tbody").replaceChildren();
    molecule.clear();
    spectrum.clear();
    return;
  }
  f.selected = true;
  list.render(f);
  $("title").textContent = f.name;
  molecule.show(f.view);
  spectrum.show(f.view.modes, Number($("width").value), -1);
  modeTable(f);
  if (pendingFlow && pendingFlow.id === f.id) {
    // The first picture of the molecule and the spectrum is on the screen
    // after the next frame.
    const { t0, doneAt } = pendingFlow;
    pendingFlow = null;
    requestAnimationFrame(() => {
      const now = performance.now();
      // totalMs: the whole flow; resultMs: until the worker's answer came;
      // convertMs: the run itself, in the worker.
      window.quorelFlow = { totalMs: now - t0, resultMs: doneAt - t0, convertMs: f.convertMs, memoryBytes: f.memoryBytes };
      document.body.dataset.flow = "shown";
    });
  }
  const first = f.view.modes.findIndex((m) => isFinite(m.freq) && m.freq > 0);
  selectMode(first >= 0 ? first : 0);
}

function modeTable(f) {
  const tbody = $("modes").querySelector("tbody");
  tbody.replaceChildren();
  f.view.modes.forEach((m, i) => {
    const tr = document.createElement("tr");
    tr.dataset.mode = i;
    for (const v of [i + 1, isFinite(m.freq) ? m.freq.toFixed(4) : "****", isFinite(m.ir) ? m.ir.toFixed(4) : "****"]) {
      const td = document.createElement("td");
      td.textContent = v;
      tr.append(td);
    }
    tr.addEventListener("click", () => selectMode(i));
    tbody.append(tr);
  });
}

function selectMode(i) {
  const f = selected;
  if (!f || !f.view.modes[i]) return;
  f.mode = i;
  for (const tr of $("modes").querySelectorAll("tr.selected")) tr.classList.remove("selected");
  const tr = $("modes").querySelector(`tr[data-mode="${i}"]`);
  if (tr) tr.classList.add("selected"), tr.scrollIntoView({ block: "nearest" });
  spectrum.select(i);
  const m = f.view.modes[i];
  $("mode-label").textContent = `Mode ${i + 1}: ${m.freq} cm\u207b\u00b9, ${m.ir} km/mol`;
  worker.postMessage({ kind: "mode", id: f.id, mode: i });
}

function download(name, text, type) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([text], { type }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

const stem = () => (selected ? selected.name.replace(/\.[^.]*$/, "") : "spectrum");
$("save-svg").addEventListener("click", () => download(`${stem()}_ir.svg`, spectrum.svgText(), "image/svg+xml"));
$("save-csv").addEventListener("click", () => download(`${stem()}_ir.csv`, spectrum.csvText(), "text/csv"));
$("width").addEventListener("input", () => {
  $("width-value").textContent = $("width").value;
  spectrum.setWidth(Number($("width").value));
});
$("amplitude").addEventListener("change", () => {
  if (selected && selected.disp) molecule.animate(selected.view, selected.disp, Number($("amplitude").value));
});
for (const id of ["compat", "kmmol"])
  $(id).addEventListener("change", () => {
    for (const f of files.values()) convert(f, options());
  });

$("choose").addEventListener("change", (e) => {
  addFiles([...e.target.files]);
  e.target.value = "";
});
const zone = document.body;
zone.addEventListener("dragover", (e) => {
  e.preventDefault();
  $("drop").classList.add("over");
});
zone.addEventListener("dragleave", () => $("drop").classList.remove("over"));
zone.addEventListener("drop", (e) => {
  e.preventDefault();
  $("drop").classList.remove("over");
  addFiles([...e.dataTransfer.files]);
});
window.addEventListener("resize", () => molecule.resize());
