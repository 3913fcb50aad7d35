// The conversion off the page's thread. The page sends each file (the
// browser's File, a handle that costs nothing to send) and its options;
// the worker reads it, runs the program on it (convert.js) and sends back
// what it gave, with the molecule and modes read from its output
// (gaussian.js), and on request one mode's displacements. As it goes, it
// tells the page the file's stage: reading (the file into the worker),
// converting (the program reading it, then writing the output), drawing
// (the output read for the view).
import { quorelRunner, blobOf } from "./convert.js";
import { chunkedBytes } from "./chunks.js";
import { readOutput, displacements, readThermo } from "./gaussian.js";
import { Message, Stage } from "./messages.js";
import { argsFor, featuresFromHelp } from "./options.js";
import { rigidModes } from "./modes.js";
import { encodeGif } from "./gif.js";

let wasm = null;
const ready = quorelModule().then((M) => ((wasm = M), quorelRunner(M)));
// What this build of the program has, from its own --help.
let features = null;
ready.then((q) => {
  features = featuresFromHelp(latin1.decode(q.run(["--help"], {}).stdout));
  postMessage({ kind: Message.ready, features });
});

const outputs = new Map(); // id -> {blob, view}: what a mode's displacements are read from
const latin1 = new TextDecoder("latin1");
const reason = (err) => (err && err.message ? err.message : String(err));

// The program takes a name of blanks (spaces) for no name, and names its
// output after its input: such a file is not given to it.
const NO_NAME =
  "this file's name is empty or only blanks, and the output is named after it: " +
  "rename the file and give it again";

// The page is told of a stage's progress when its percentage or the
// megabytes written change, not at every block.
function teller(id) {
  let last = "";
  return (stage, pct, written) => {
    const key = `${stage} ${pct} ${Math.floor(written / 2 ** 20)}`;
    if (key === last) return;
    last = key;
    postMessage({ kind: Message.progress, id, stage, pct, written });
  };
}

// The whole file, read into a buffer of the page's own, so that it can
// be let go of at once when the program has read it, piece by piece as the
// file's stream gives them, so that the page sees how far it is. The
// pieces come through one small buffer that the stream fills and hands
// back each time: the stream's own pieces, or a buffer that went through
// it, would each be held until the next collection, a second copy of the
// file. The one small buffer serves every file in turn (a thousand files
// would otherwise leave a thousand of them). A page's older sender may
// give the bytes themselves.
const PIECE = 2 ** 20;
let spare = null; // the small buffer, between two files
async function readWhole(m, tell) {
  if (!(m.file instanceof Blob)) return new Uint8Array(m.bytes);
  const bytes = new Uint8Array(m.file.size);
  const stream = m.file.stream();
  let byob = null;
  try {
    byob = stream.getReader({ mode: "byob" });
  } catch {
    byob = null; // a browser whose file streams are not byte streams
  }
  const plain = byob ? null : stream.getReader();
  let piece = byob && (spare?.byteLength ? spare : new ArrayBuffer(PIECE));
  spare = null;
  let at = 0;
  let told = -1;
  for (;;) {
    const pct = Math.floor((100 * at) / Math.max(bytes.length, 1));
    if (pct !== told) tell(Stage.reading, (told = pct), 0);
    const { value, done } = byob ? await byob.read(new Uint8Array(piece)) : await plain.read();
    if (byob && value) piece = value.buffer;
    if (done) break;
    if (at + value.length > bytes.length) throw new Error("the file grew while it was read");
    bytes.set(value, at);
    at += value.length;
  }
  if (byob) spare = piece;
  if (at !== bytes.length) throw new Error(`${at} bytes of ${bytes.length} could be read`);
  return bytes;
}

async function convert(m) {
  const q = await ready;
  outputs.delete(m.id);
  if (/^ *$/.test(m.name)) return postMessage(failed(m.id, NO_NAME));
  const tell = teller(m.id);
  const args = [...argsFor(m.options, features), "--", m.name];
  let read = 0;
  const t0 = performance.now();
  let files;
  try {
    files = { [m.name]: await readWhole(m, tell) };
  } catch (err) {
    return postMessage(failed(m.id, `cannot read "${m.name}": ${reason(err)}`));
  }
  // How far into the file the program has read (it reads parts of it more
  // than once, and this never goes back), then how much it has written.
  const res = q.run(args, files, null, {
    read(done, size) {
      read = Math.max(read, Math.floor((100 * done) / size));
      tell(Stage.converting, read, 0);
    },
    wrote: (size) => tell(Stage.converting, read, size),
    letGo: true,
  });
  const convertMs = performance.now() - t0;
  let outName = null;
  let blocks = null;
  for (const [n, b] of Object.entries(res.files)) [outName, blocks] = [n, b];
  // What the page shows is read from the output; should that fail, the
  // output is still there to download, and the page says why it shows
  // nothing.
  let view = null;
  let viewError = null;
  if (blocks)
    try {
      tell(Stage.drawing, 0, 0);
      const bytes = chunkedBytes(blocks);
      view = readOutput(bytes);
      view.symbols = view.atoms.map((a) => q.element(a.an) || "X");
      view.rigid = [
        ...rigidModes(
          view.modes,
          view.atoms.map((a) => a.xyz),
          view.cell.length === 3,
        ),
      ];
      view.thermo = readThermo(bytes, view.modes.at(-1)?.rows ?? 0);
    } catch (err) {
      view = null;
      viewError = reason(err);
    }
  // The output into its Blob, outside this process, once what the page
  // shows has been read from it: the blocks' memory goes as they are
  // copied.
  const blob = blocks && blobOf(blocks, "text/plain");
  if (view) outputs.set(m.id, { blob, view });
  postMessage({
    kind: Message.done,
    id: m.id,
    status: res.status,
    stdout: latin1.decode(res.stdout),
    stderr: new TextDecoder().decode(res.stderr),
    outName,
    args,
    // The download, which the modes' displacements are read from too.
    output: blob || null,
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

// One mode's block rows, read from the output's Blob: a slice from where
// they begin, longer until it holds a line for each atom.
function modeRows(blob, mode, atom_count) {
  const reader = new FileReaderSync();
  for (let want = 128 * atom_count + 4096; ; want *= 2) {
    const end = Math.min(blob.size, mode.rows + want);
    const bytes = new Uint8Array(reader.readAsArrayBuffer(blob.slice(mode.rows, end)));
    let lines = 0;
    for (let at = bytes.indexOf(10); at >= 0 && lines < atom_count; at = bytes.indexOf(10, at + 1))
      ++lines;
    if (lines >= atom_count || end === blob.size) return bytes;
  }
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
  const mode = o.view.modes[m.mode];
  const atom_count = o.view.atoms.length;
  const rows = modeRows(o.blob, mode, atom_count);
  const d = displacements(rows, { ...mode, rows: 0 }, atom_count);
  postMessage({ kind: Message.mode, id: m.id, mode: m.mode, disp: d }, [d.buffer]);
}

// The files are converted one after the other, in the order given: the
// reading of one waits for the file before it, so that files dropped
// together are not all in memory at once. A run that ends the module
// itself (not a failure the program reports) still answers, so that the
// file does not stay "converting".
let queue = Promise.resolve();

function convertOrSay(m) {
  queue = queue.then(() =>
    convert(m).catch((err) => {
      outputs.delete(m.id);
      postMessage(failed(m.id, `the page could not run the conversion: ${reason(err)}`));
    }),
  );
}

onmessage = (e) => {
  const m = e.data;
  if (m.kind === Message.convert) convertOrSay(m);
  else if (m.kind === Message.mode) mode(m);
  else if (m.kind === Message.forget) outputs.delete(m.id);
  else if (m.kind === Message.gif) gif(m);
};
