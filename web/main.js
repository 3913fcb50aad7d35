// The page: files in, the worker converts, the file list, the molecule and
// the spectrum show what the program gave.
import { fileList, unshownText } from "./files.js";
import { FileState, Message } from "./messages.js";
import { frameSteps, later } from "./frames.js";
import { moleculeView } from "./molecule.js";
import { spectrumView } from "./spectrum.js";
import { defaults, sameOptions } from "./options.js";
import { optionsForm } from "./optionsform.js";
import { firstVibration } from "./modes.js";
import { modeTable } from "./modetable.js";
import { spectrumControls } from "./spectrumcontrols.js";
import { download } from "./download.js";
import { zipParts } from "./zip.js";
import { recordWebm, webmType } from "./webm.js";
import { loopTiming } from "./animation.js";

const $ = (id) => document.getElementById(id);
const worker = new Worker(
  URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" })),
);
const VERSION = document.body.dataset.version || "";
let selected = null; // the file shown
let shownMode = -1; // its mode shown, and that mode's displacements
let shownDisp = null;
let animating = false; // the shown mode is to be set moving in a coming frame
let pendingFlow = null; // {id, t0}: timing of a drop to its first picture
let features = { intAuto: false, thermo: false }; // what the program has, once loaded
let nextOptions = defaults(features); // the switches: options of the files dropped next
let chosen = {}; // of those, the ones the user set
let loaded = false; // the program is loaded, and its options known
let programIsLoaded;
const programLoaded = new Promise((resolve) => (programIsLoaded = resolve));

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
    allButton();
  },
  reconvert: (f, opts) => convert(f, opts),
});
const molecule = moleculeView($("molecule"));
const drawing = frameSteps(); // the selected file's drawing, a frame at a time
const spectrum = spectrumView($("spectrum"), (i) => selectMode(i));
const table = modeTable($("modes"), (i) => selectMode(i));

// The switches at the top: the options of the files dropped next, and
// "apply to all" for the files already there.
function switches() {
  const form = optionsForm(
    nextOptions,
    features,
    (opts) => {
      for (const k of Object.keys(opts)) if (opts[k] !== nextOptions[k]) chosen[k] = opts[k];
      nextOptions = opts;
    },
    true,
  );
  $("switches").replaceChildren(form.element);
}
switches();

function convert(f, opts) {
  list.converting(f, opts);
  worker.postMessage({
    kind: Message.convert,
    id: f.id,
    name: f.name,
    file: f.file,
    options: opts,
  });
}

// files: [{file, path}]. Every row appears at once; the worker reads each
// file itself (the page hands over the browser's File) and converts them
// in turn.
async function addFiles(files) {
  const t0 = performance.now();
  const rows = files.map(({ file, path }) => [
    list.add(file.name, path, file.size, { ...nextOptions }),
    file,
  ]);
  if (rows.length) pendingFlow = { id: rows[0][0].id, t0 };
  allButton();
  for (const [f, file] of rows) list.read(f, file);
  // A file given before the program was loaded takes the options it has
  // now, with the program's own defaults.
  const early = !loaded;
  if (early) await programLoaded;
  for (const [f] of rows) if (list.get(f.id)) convert(f, early ? { ...nextOptions } : f.options);
}

worker.onmessage = (e) => {
  const m = e.data;
  if (m.kind === Message.ready) {
    // The program is loaded: how long that took from the page's start.
    tellTiming("readyMs", Math.round(performance.now()));
    features = m.features;
    // The defaults of this program, and what the user set before it was loaded.
    nextOptions = { ...defaults(features), ...pick(chosen, features) };
    switches();
    list.setFeatures(features);
    loaded = true;
    programIsLoaded();
    document.body.dataset.features = JSON.stringify(features);
    return;
  }
  if (m.kind === Message.gif) return gifDone(m);
  const f = list.get(m.id);
  if (!f) return;
  if (m.kind === Message.progress) list.progress(f, m);
  else if (m.kind === Message.done) {
    if (pendingFlow && pendingFlow.id === f.id) pendingFlow.doneAt = performance.now();
    list.done(f, m);
    allButton();
    // A written file is shown if it is the one shown (its mode kept), if
    // no written file is, or if it is the first of the files just given.
    const shownWritten = selected && selected.state === FileState.written;
    const first = pendingFlow && pendingFlow.id === f.id;
    if (f.state === FileState.written && (selected === f || !shownWritten || first))
      select(f, selected === f ? shownMode : -1);
    else if (f.state !== FileState.written && selected === f) select(null);
  } else if (m.kind === Message.mode && f === selected && m.mode === shownMode) {
    // The mode set moving in a frame of its own.
    shownDisp = m.disp;
    if (!animating) {
      animating = true;
      later(() => {
        animating = false;
        animate();
      });
    }
  }
};

// The options chosen before the program was loaded, of those it has.
function pick(opts, f) {
  const o = { ...opts };
  if (!f.intAuto && o.intUnit === "auto") o.intUnit = "au";
  return o;
}

$("apply-all").addEventListener("click", () => {
  for (const f of list.records())
    if (f.file && !sameOptions(f.options, nextOptions)) convert(f, { ...nextOptions });
});

const reason = (err) => (err && err.message ? err.message : String(err));

function clearView(title, note) {
  drawing.cancel();
  $("title").textContent = title;
  $("note").textContent = note;
  $("mode-label").textContent = "";
  table.clear();
  $("thermo-summary").hidden = true;
  molecule.clear();
  spectrum.clear();
}

// A written file that the page fails to read or draw is marked so, in the
// list and in the viewer; its download stays as it is.
function cannotShow(f, why) {
  list.cannotShow(f, why);
  if (selected === f) {
    shownMode = -1;
    clearView(f.label || f.name, unshownText(why));
  }
}

function select(f, keepMode = -1) {
  selected = f;
  shownMode = -1;
  shownDisp = null;
  list.select(f);
  if (!f || f.state !== FileState.written) return clearView("No file selected", "");
  if (f.unshown) return clearView(f.label || f.name, unshownText(f.unshown));
  $("title").textContent = f.label || f.name;
  $("note").textContent = "";
  const rigid = new Set(f.view.rigid);
  const mode =
    keepMode >= 0 && f.view.modes[keepMode] ? keepMode : firstVibration(f.view.modes, rigid);
  // Two frames for the molecule (made, drawn), two for the spectrum (its
  // curve, its drawing), one for the first mode, one for the mode table
  // (the rows in view): with a large file each is a long piece of work,
  // and no frame waits for all of them.
  table.clear();
  drawing.run(
    [
      () => molecule.build(f.view),
      () => molecule.draw(),
      () => spectrum.prepare(f.label || f.name, f.view.modes, rigid, mode),
      () => {
        spectrum.show(f.label || f.name, f.view.modes, rigid, mode);
        firstPicture(f);
      },
      () => {
        thermo(f);
        if (f.view.modes.length) selectMode(mode);
      },
      () => table.show(f.view.modes, rigid, shownMode),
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

// The thermochemistry the output holds, when the file was converted with it.
function thermo(f) {
  const t = f.view.thermo;
  const box = $("thermo-summary");
  box.hidden = !(f.options.thermo && t);
  if (box.hidden) return;
  const rows = [
    ["Temperature", t.temperature, "K"],
    ["Pressure", t.pressure, "atm"],
    ["Zero-point correction", t.zeroPoint, "hartree"],
    ["Thermal correction to energy", t.energy, "hartree"],
    ["Thermal correction to enthalpy (H)", t.enthalpy, "hartree"],
    ["Thermal correction to Gibbs free energy (G)", t.gibbs, "hartree"],
    ["Entropy (S)", t.entropy, "cal/(mol K)"],
  ].filter((r) => r[1] !== null);
  const dl = document.createElement("dl");
  for (const [k, v, unit] of rows) {
    const dt = document.createElement("dt");
    dt.textContent = k;
    const dd = document.createElement("dd");
    dd.textContent = `${v} ${unit}`;
    dl.append(dt, dd);
  }
  const note = document.createElement("p");
  note.textContent = f.stderr ? `The program's notes: ${f.stderr.trim()}` : "";
  box.replaceChildren(
    Object.assign(document.createElement("h3"), { textContent: "Thermochemistry" }),
    dl,
    note,
  );
}

function selectMode(i) {
  const f = selected;
  if (!f || f.unshown || !f.view.modes[i]) return;
  shownMode = i;
  table.select(i);
  spectrum.select(i);
  const m = f.view.modes[i];
  $("mode-label").textContent = `Mode ${i + 1}: ${m.freq} cm\u207b\u00b9, ${m.ir} km/mol`;
  worker.postMessage({ kind: Message.mode, id: f.id, mode: i });
}

// The selected file's mode moving, as far as its displacements are here.
function animate() {
  if (!selected || !shownDisp || selected.unshown) return;
  try {
    molecule.animate(selected.view, shownDisp, {
      amplitude: Number($("amplitude").value),
      speed: Number($("speed").value),
      arrows: $("arrows").checked,
    });
  } catch (err) {
    cannotShow(selected, reason(err));
  }
}
for (const id of ["amplitude", "speed", "arrows"]) $(id).addEventListener("change", animate);

// Downloads made from the selected file are named after its download.
const stem = () =>
  selected
    ? (selected.downloadName || selected.name).replace(/_fake\.out$|\.[^.]*$/, "")
    : "spectrum";
const say = (id, text) => ($(id).textContent = text);
spectrumControls(
  spectrum,
  stem,
  () => `Quorel ${VERSION}, from ${selected ? selected.downloadName : ""}`,
);

// "Download all": one zip of every written output, under the downloads' names.
function allButton() {
  $("download-all").disabled = !list.records().some((f) => f.state === FileState.written);
}
allButton();
$("download-all").addEventListener("click", async () => {
  const written = list.records().filter((f) => f.state === FileState.written);
  const entries = [];
  for (const f of written)
    entries.push({ name: f.downloadName, bytes: new Uint8Array(await f.blob.arrayBuffer()) });
  try {
    download("quorel-outputs.zip", new Blob(await zipParts(entries), { type: "application/zip" }));
  } catch (err) {
    say("all-error", String(err.message || err));
  }
});

// The animation as GIF (made in the worker) and as WebM (MediaRecorder):
// one back-and-forth loop of the mode, drawn frame by frame.
let gifWaiting = null;
function gifDone(m) {
  const w = gifWaiting;
  gifWaiting = null;
  if (!w) return;
  if (m.error) say("export-error", `the GIF could not be made: ${m.error}`);
  else download(`${w.stem}_mode${w.mode + 1}.gif`, new Blob([m.bytes], { type: "image/gif" }));
  $("save-gif").disabled = false;
}
$("save-gif").addEventListener("click", async () => {
  if (!selected || !shownDisp || gifWaiting) return;
  $("save-gif").disabled = true;
  say("export-error", "");
  try {
    const frames = await molecule.frames(480);
    gifWaiting = { stem: stem(), mode: shownMode };
    const delayMs = Math.max(20, Math.round(molecule.interval() / 10) * 10);
    worker.postMessage(
      {
        kind: Message.gif,
        frames: frames.pixels,
        width: frames.width,
        height: frames.height,
        delayMs,
      },
      frames.pixels.map((p) => p.buffer),
    );
  } catch (err) {
    say("export-error", `the GIF could not be made: ${reason(err)}`);
    $("save-gif").disabled = false;
  }
  animate();
});
$("save-webm").hidden = !webmType();
$("save-webm").addEventListener("click", async () => {
  if (!selected || !shownDisp) return;
  $("save-webm").disabled = true;
  say("export-error", "");
  try {
    const frames = await molecule.frames(640);
    const canvas = document.createElement("canvas");
    canvas.width = frames.width;
    canvas.height = frames.height;
    const g = canvas.getContext("2d");
    const images = frames.pixels.map(
      (p) => new ImageData(new Uint8ClampedArray(p.buffer), frames.width, frames.height),
    );
    // About three seconds: as many loops as fill them.
    const { delayMs } = loopTiming(1, 1000 / molecule.interval());
    const loops = Math.max(1, Math.round(3000 / (images.length * delayMs)));
    const blob = await recordWebm(
      canvas,
      (k) => g.putImageData(images[k], 0, 0),
      images.length,
      delayMs,
      loops,
    );
    download(`${stem()}_mode${shownMode + 1}.webm`, blob);
  } catch (err) {
    say("export-error", `the video could not be made: ${reason(err)}`);
  }
  $("save-webm").disabled = false;
  animate();
});

// Files chosen, or dropped (folders too: their files, with their paths).
$("choose").addEventListener("change", (e) => {
  addFiles([...e.target.files].map((file) => ({ file, path: file.webkitRelativePath || "" })));
  e.target.value = "";
});
$("choose-folder").addEventListener("change", (e) => {
  addFiles([...e.target.files].map((file) => ({ file, path: file.webkitRelativePath || "" })));
  e.target.value = "";
});

// The files under a dropped folder, each with its path.
async function entries(entry, out) {
  if (entry.isFile) {
    const file = await new Promise((res, rej) => entry.file(res, rej));
    out.push({ file, path: entry.fullPath });
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((res, rej) => reader.readEntries(res, rej));
      if (!batch.length) break;
      for (const e of batch) await entries(e, out);
    }
  }
  return out;
}

const zone = document.body;
zone.addEventListener("dragover", (e) => {
  e.preventDefault();
  $("drop").classList.add("over");
});
zone.addEventListener("dragleave", () => $("drop").classList.remove("over"));
zone.addEventListener("drop", async (e) => {
  e.preventDefault();
  $("drop").classList.remove("over");
  const items = [...(e.dataTransfer.items || [])].map(
    (i) => i.webkitGetAsEntry && i.webkitGetAsEntry(),
  );
  if (items.length && items.every(Boolean) && items.some((i) => i.isDirectory)) {
    const out = [];
    for (const entry of items) await entries(entry, out);
    addFiles(out);
  } else addFiles([...e.dataTransfer.files].map((file) => ({ file, path: "" })));
});
window.addEventListener("resize", () => molecule.resize());
