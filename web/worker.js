// The conversion off the page's thread. The page sends each file's bytes
// and options; the worker runs the program on them (convert.js) and sends
// back what it gave, with the molecule and modes read from its output
// (gaussian.js), and on request one mode's displacements. While a file is
// read, the progress goes back to the page.
import { quorelRunner } from "./convert.js";
import { readOutput, displacements, readThermo } from "./gaussian.js";
import { Message } from "./messages.js";
import { argsFor, featuresFromHelp } from "./options.js";
import { rigidModes } from "./modes.js";
import { encodeGif } from "./gif.js";

let current = null; // the id of the file being converted
let lastTold = -1;
const ready = quorelModule({
  onProgress(done, size) {
    // The program reads parts of the file more than once (the section
    // search starts over): the page is told how far into the file the
    // reading has come, which never goes back.
    const pct = size > 0 ? Math.floor((100 * done) / size) : 100;
    if (pct > lastTold) {
      lastTold = pct;
      postMessage({ kind: Message.progress, id: current, pct });
    }
  },
}).then((M) => ((wasm = M), quorelRunner(M)));
let wasm = null;
// What this build of the program has, from its own --help.
let features = null;
ready.then((q) => {
  features = featuresFromHelp(latin1.decode(q.run(["--help"], {}).stdout));
  postMessage({ kind: Message.ready, features });
});

const outputs = new Map(); // id -> {bytes, view}: what a mode's displacements are read from
const latin1 = new TextDecoder("latin1");
const reason = (err) => (err && err.message ? err.message : String(err));

// The program takes a name of blanks (spaces) for no name, and names its
// output after its input: such a file is not given to it.
const NO_NAME =
  "this file's name is empty or only blanks, and the output is named after it: " +
  "rename the file and give it again";

async function convert(m) {
  const q = await ready;
  outputs.delete(m.id);
  if (/^ *$/.test(m.name)) return postMessage(failed(m.id, NO_NAME));
  current = m.id;
  lastTold = -1;
  const args = [...argsFor(m.options, features), "--", m.name];
  const t0 = performance.now();
  const res = q.run(args, { [m.name]: new Uint8Array(m.bytes) });
  const convertMs = performance.now() - t0;
  let outName = null;
  let outBytes = null;
  for (const [n, bytes] of Object.entries(res.files)) [outName, outBytes] = [n, bytes];
  // What the page shows is read from the output; should that fail, the
  // output is still there to download, and the page says why it shows
  // nothing.
  let view = null;
  let viewError = null;
  if (outBytes)
    try {
      view = readOutput(outBytes);
      view.symbols = view.atoms.map((a) => q.element(a.an) || "X");
      view.rigid = [
        ...rigidModes(
          view.modes,
          view.atoms.map((a) => a.xyz),
          view.cell.length === 3,
        ),
      ];
      view.thermo = readThermo(outBytes);
      outputs.set(m.id, { bytes: outBytes, view });
    } catch (err) {
      view = null;
      viewError = reason(err);
    }
  postMessage({
    kind: Message.done,
    id: m.id,
    status: res.status,
    stdout: latin1.decode(res.stdout),
    stderr: new TextDecoder().decode(res.stderr),
    outName,
    args,
    // The download; the bytes stay here for the modes' displacements.
    output: outBytes && new Blob([outBytes], { type: "text/plain" }),
    view: view && {
      atoms: view.atoms,
      cell: view.cell,
      symbols: view.symbols,
      modes: view.modes.map(({ freq, ir, rmass, frc }) => ({ freq, ir, rmass, frc })),
      rigid: view.rigid,
      thermo: view.thermo,
    },
    viewError,
    convertMs,
    memoryBytes: wasm.HEAPU8.length, // the module's memory, which only grows
  });
}

function failed(id, stderr) {
  return { kind: Message.done, id, status: 1, stdout: "", stderr, outName: null, output: null };
}

// The animation's frames (RGBA) as a GIF.
function gif(m) {
  try {
    const bytes = encodeGif(m.frames, m.width, m.height, m.delayMs);
    postMessage({ kind: Message.gif, token: m.token, bytes }, [bytes.buffer]);
  } catch (err) {
    postMessage({ kind: Message.gif, token: m.token, error: reason(err) });
  }
}

function mode(m) {
  const o = outputs.get(m.id);
  if (!o || !o.view.modes[m.mode]) return;
  const d = displacements(o.bytes, o.view.modes[m.mode], o.view.atoms.length);
  postMessage({ kind: Message.mode, id: m.id, mode: m.mode, disp: d }, [d.buffer]);
}

// A run that ends the module itself (not a failure the program reports)
// still answers, so that the file does not stay "converting".
function convertOrSay(m) {
  convert(m).catch((err) => {
    outputs.delete(m.id);
    postMessage(failed(m.id, `the page could not run the conversion: ${reason(err)}`));
  });
}

onmessage = (e) => {
  const m = e.data;
  if (m.kind === Message.convert) convertOrSay(m);
  else if (m.kind === Message.mode) mode(m);
  else if (m.kind === Message.forget) outputs.delete(m.id);
  else if (m.kind === Message.gif) gif(m);
};
