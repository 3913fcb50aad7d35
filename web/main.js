// The page: files in, the worker converts, the file list, the molecule and
// the spectrum show what the program gave.
import { fileList, unshownText } from "./files.js";
import { FileState, Message } from "./messages.js";
import { frameSteps } from "./frames.js";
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
const drawing = frameSteps(); // the selected file's drawing, a frame at a time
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
    file: f.file,
    compat: f.compat,
    kmmol: f.kmmol,
  });
}

// Each file's row at once: the worker reads the file itself.
function addFiles(fileObjects) {
  const t0 = performance.now();
  let first = null;
  for (const file of fileObjects) {
    const f = list.add(file.name, file, options());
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
  if (m.kind === Message.progress) list.progress(f, m);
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
    animate();
  }
};

const reason = (err) => (err && err.message ? err.message : String(err));

function clearView(title, note) {
  drawing.cancel();
  $("title").textContent = title;
  $("note").textContent = note;
  $("mode-label").textContent = "";
  $("modes").querySelector("tbody").replaceChildren();
  molecule.clear();
  spectrum.clear();
}

// A written file that the page fails to read or draw is marked so, in the
// list and in the viewer; its download stays as it is.
function cannotShow(f, why) {
  list.cannotShow(f, why);
  if (selected === f) {
    shownMode = -1;
    clearView(f.name, unshownText(why));
  }
}

// The selected file's mode moving, as far as its displacements are here.
function animate() {
  try {
    molecule.animate(selected.view, shownDisp, Number($("amplitude").value));
  } catch (err) {
    cannotShow(selected, reason(err));
  }
}

function select(f) {
  selected = f;
  shownMode = -1;
  shownDisp = null;
  list.select(f);
  if (!f || f.state !== FileState.written) return clearView("No file selected", "");
  if (f.unshown) return clearView(f.name, unshownText(f.unshown));
  $("title").textContent = f.name;
  $("note").textContent = "";
  let targets = () => false; // the spectrum's click targets, a slice a frame
  // Two frames for the molecule (made, drawn), one for the spectrum and
  // then its click targets a slice a frame, one for the first mode, then
  // the mode table a slice of rows a frame: with a large file each is a
  // long piece of work, and no frame waits for all of them.
  drawing.run(
    [
      () => molecule.build(f.view),
      () => molecule.draw(),
      () => {
        targets = spectrum.show(f.view.modes, Number($("width").value), -1);
        firstPicture(f);
      },
      () => targets(),
      () => {
        const first = f.view.modes.findIndex((m) => isFinite(m.freq) && m.freq > 0);
        selectMode(first >= 0 ? first : 0);
      },
      modeTable(f),
    ],
    (err) => cannotShow(f, reason(err)),
  );
}

// The timing of a drop to its first picture, when f is the file it is for.
function firstPicture(f) {
  if (!pendingFlow || pendingFlow.id !== f.id) return;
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

const ROWS_PER_FRAME = 150;

// The mode table, emptied at once and then filled a slice of rows at a
// time: the step that adds the next slice, true while rows remain.
function modeTable(f) {
  const tbody = $("modes").querySelector("tbody");
  tbody.replaceChildren();
  let next = 0;
  return () => {
    const rows = document.createDocumentFragment();
    const end = Math.min(next + ROWS_PER_FRAME, f.view.modes.length);
    for (let i = next; i < end; ++i) {
      const m = f.view.modes[i];
      const tr = document.createElement("tr");
      tr.dataset.mode = i;
      if (i === shownMode) tr.classList.add("selected");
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
      rows.append(tr);
    }
    tbody.append(rows);
    next = end;
    return next < f.view.modes.length;
  };
}

function selectMode(i) {
  const f = selected;
  if (!f || f.unshown || !f.view.modes[i]) return;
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
  if (selected && shownDisp) animate();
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
