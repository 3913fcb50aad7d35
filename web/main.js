// The page: files in, the worker converts, the file list, the molecule and
// the spectrum show what the program gave.
import { fileList } from "./files.js";
import { FileState, Message } from "./messages.js";
import { moleculeView } from "./molecule.js";
import { spectrumView } from "./spectrum.js";

const $ = (id) => document.getElementById(id);
const worker = new Worker(
  URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" })),
);
let selected = null; // the file shown
let shownMode = -1; // its mode shown, and that mode's displacements
let shownDisp = null;
let pendingFlow = null; // {id, t0}: timing of a drop to its first picture

// The one hook for the tests and the benchmark: window.quorelTiming gains
// each figure as it is known.
function tellTiming(name, value) {
  (window.quorelTiming ??= {})[name] = value;
}

const list = fileList($("files"), {
  select: (f) => select(f),
  remove(f) {
    worker.postMessage({ kind: Message.forget, id: f.id });
    list.remove(f);
    if (selected === f) select(list.records().find((g) => g.state === FileState.written) || null);
  },
  reconvert: (f, opts) => convert(f, opts),
});
const molecule = moleculeView($("molecule"));
const spectrum = spectrumView($("spectrum"), (i) => selectMode(i));

function options() {
  return { compat: $("compat").checked, kmmol: $("kmmol").checked };
}

function convert(f, opts) {
  list.converting(f, opts);
  worker.postMessage({
    kind: Message.convert,
    id: f.id,
    name: f.name,
    bytes: f.bytes,
    compat: f.compat,
    kmmol: f.kmmol,
  });
}

async function addFiles(fileObjects) {
  const t0 = performance.now();
  let first = null;
  for (const file of fileObjects) {
    const f = list.add(file.name, await file.arrayBuffer(), options());
    first = first || f;
    convert(f, {});
  }
  if (first) pendingFlow = { id: first.id, t0 };
}

worker.onmessage = (e) => {
  const m = e.data;
  if (m.kind === Message.ready) {
    // The program is loaded: how long that took from the page's start.
    tellTiming("readyMs", Math.round(performance.now()));
    return;
  }
  const f = list.get(m.id);
  if (!f) return;
  if (m.kind === Message.progress) list.progress(f, m.pct);
  else if (m.kind === Message.done) {
    if (pendingFlow && pendingFlow.id === f.id) pendingFlow.doneAt = performance.now();
    list.done(f, m);
    // A written file is shown if it is the one shown, if no written file
    // is, or if it is the first of the files just given.
    const shownWritten = selected && selected.state === FileState.written;
    const first = pendingFlow && pendingFlow.id === f.id;
    if (f.state === FileState.written && (selected === f || !shownWritten || first)) select(f);
    else if (f.state !== FileState.written && selected === f) select(null);
  } else if (m.kind === Message.mode && f === selected && m.mode === shownMode) {
    shownDisp = m.disp;
    molecule.animate(f.view, shownDisp, Number($("amplitude").value));
  }
};

function select(f) {
  selected = f;
  shownMode = -1;
  shownDisp = null;
  list.select(f);
  if (!f || f.state !== FileState.written) {
    $("title").textContent = "No file selected";
    $("mode-label").textContent = "";
    $("modes").querySelector("tbody").replaceChildren();
    molecule.clear();
    spectrum.clear();
    return;
  }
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
      tellTiming("flow", {
        totalMs: now - t0,
        resultMs: doneAt - t0,
        convertMs: f.convertMs,
        memoryBytes: f.memoryBytes,
      });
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
    for (const v of [
      i + 1,
      isFinite(m.freq) ? m.freq.toFixed(4) : "****",
      isFinite(m.ir) ? m.ir.toFixed(4) : "****",
    ]) {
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
  shownMode = i;
  for (const tr of $("modes").querySelectorAll("tr.selected")) tr.classList.remove("selected");
  const tr = $("modes").querySelector(`tr[data-mode="${i}"]`);
  if (tr) (tr.classList.add("selected"), tr.scrollIntoView({ block: "nearest" }));
  spectrum.select(i);
  const m = f.view.modes[i];
  $("mode-label").textContent = `Mode ${i + 1}: ${m.freq} cm\u207b\u00b9, ${m.ir} km/mol`;
  worker.postMessage({ kind: Message.mode, id: f.id, mode: i });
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
$("save-svg").addEventListener("click", () =>
  download(`${stem()}_ir.svg`, spectrum.svgText(), "image/svg+xml"),
);
$("save-csv").addEventListener("click", () =>
  download(`${stem()}_ir.csv`, spectrum.csvText(), "text/csv"),
);
$("width").addEventListener("input", () => {
  $("width-value").textContent = $("width").value;
  spectrum.setWidth(Number($("width").value));
});
$("amplitude").addEventListener("change", () => {
  if (selected && shownDisp)
    molecule.animate(selected.view, shownDisp, Number($("amplitude").value));
});
for (const id of ["compat", "kmmol"])
  $(id).addEventListener("change", () => {
    for (const f of list.records()) convert(f, options());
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
