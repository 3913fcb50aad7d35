// The program, called through the C functions of entry.cpp on a loaded
// module (quorel_web.js). One run: the files named to it, the arguments,
// what is typed; back come the status, the console text and every other
// file the run left (the outputs), by name.
//
// The files' bytes stay here, outside the module's memory (which only
// grows): the program reads the Molden file through Module.quorelFiles,
// and each block it writes comes straight out as a block of its own. An
// output is the list of its blocks, never joined (chunks.js reads it as
// one run of bytes).

export function quorelRunner(M) {
  function withBytes(bytes, use) {
    const p = M._malloc(Math.max(bytes.length, 1));
    M.HEAPU8.set(bytes, p);
    try {
      return use(p, bytes.length);
    } finally {
      M._free(p);
    }
  }
  const utf8 = new TextEncoder();
  const cstr = (s) => utf8.encode(s + "\0");
  const copy = (p, n) => M.HEAPU8.slice(p, p + n);

  // The run's files: inputs by the program's spelling of their paths,
  // outputs (and their temporary files) as lists of blocks.
  let inputs = new Map();
  let outputs = new Map();
  let watch = {};
  M.quorelFiles = {
    read(path, pos, buf, n) {
      const bytes = inputs.get(path)?.bytes;
      if (!bytes || pos + n > bytes.length) return -1;
      M.HEAPU8.set(bytes.subarray(pos, pos + n), buf);
      watch.read?.(pos + n, bytes.length);
      return n;
    },
    closed(path) {
      // A run of one Molden file lets go of it once the program has read
      // it, before the frequency blocks are written.
      if (!watch.letGo || !inputs.has(path)) return;
      const { name, bytes } = inputs.get(path);
      delete watch.files[name];
      inputs.delete(path);
      detach(bytes);
    },
    create(path) {
      outputs.set(path, { blocks: [], size: 0 });
    },
    write(path, p, n) {
      const o = outputs.get(path);
      if (!o) return false;
      try {
        o.blocks.push(copy(p, n));
        o.size += n;
      } catch {
        return false; // no memory for the block: the program reports it
      }
      watch.wrote?.(o.size);
      return true;
    },
    rename(from, to) {
      inputs.delete(to);
      outputs.set(to, outputs.get(from));
      outputs.delete(from);
    },
    remove(path) {
      inputs.delete(path);
      outputs.delete(path);
    },
  };

  // files: name -> Uint8Array. on: {read(bytes read, size), wrote(bytes
  // written)}, told as the run goes, and letGo: each input is taken out of
  // files once the program has closed it, so that its memory can go
  // during the run (for a run of one file: the program opens each once).
  // Each output comes back as its blocks.
  function run(args, files, typed, on) {
    M._qw_reset();
    inputs = new Map();
    outputs = new Map();
    watch = { ...on, files };
    const given = new Set();
    for (const [name, bytes] of Object.entries(files))
      withBytes(cstr(name), (pn) => {
        const path = M.UTF8ToString(M._qw_put(pn, bytes.length));
        inputs.set(path, { name, bytes });
        given.add(path);
      });
    try {
      withBytes(typed || new Uint8Array(0), (p, n) => M._qw_input(p, n));
      const joined = utf8.encode(args.map((a) => a + "\0").join(""));
      const status = withBytes(joined, (p, n) => M._qw_run(p, n));
      const out = {
        status,
        stdout: copy(M._qw_stdout(), M._qw_stdout_size()),
        stderr: copy(M._qw_stderr(), M._qw_stderr_size()),
        files: {},
      };
      const count = M._qw_file_count();
      for (let i = 0; i < count; ++i) {
        const name = M.UTF8ToString(M._qw_file_name(i));
        if (given.has(name)) continue;
        const o = outputs.get(name);
        // The program's account of each file and the blocks held here agree.
        if (!o || o.size !== M._qw_file_size(i))
          throw new Error(`the page lost track of the file "${name}"`);
        out.files[name] = o.blocks;
      }
      return out;
    } finally {
      M._qw_reset();
      inputs = new Map();
      outputs = new Map();
      watch = {};
    }
  }

  const element = (z) => M.UTF8ToString(M._qw_element(z));
  return { run, element };
}

// An output's blocks as one Blob, whose bytes the browser keeps outside
// the page's process. The blocks are copied into it through one buffer of
// a few megabytes, and each block's memory goes as soon as it is copied:
// a Blob made of the blocks themselves would hold on to each of them (the
// browser's handle of a buffer given to it keeps the buffer until the next
// collection), the whole output over again. The blocks are empty after.
export function blobOf(blocks, type) {
  const BATCH = 8 * 2 ** 20;
  const size = blocks.reduce((n, b) => n + b.length, 0);
  const staging = new Uint8Array(Math.min(BATCH, Math.max(size, 1)));
  let blob = new Blob([]);
  let held = 0;
  const flush = () => {
    if (held) blob = new Blob([blob, staging.subarray(0, held)]);
    held = 0;
  };
  for (const b of blocks) {
    for (let at = 0; at < b.length;) {
      if (held === staging.length) flush();
      const n = Math.min(b.length - at, staging.length - held);
      staging.set(b.subarray(at, at + n), held);
      held += n;
      at += n;
    }
    detach(b);
  }
  flush();
  return new Blob([blob], type && { type });
}

// A buffer's memory given back at once rather than at the next collection,
// where the engine can (a detached buffer frees its bytes).
export function detach(bytes) {
  if (bytes.byteOffset === 0 && bytes.length === bytes.buffer.byteLength)
    bytes.buffer.transfer?.(0);
}
