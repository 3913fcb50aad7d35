// The program, called through the C functions of entry.cpp on a loaded
// module (quorel_web.js). One run: the files put in memory, the arguments,
// what is typed; back come the status, the console text and every other
// file the run left (the outputs), by name.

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

  function run(args, files, typed) {
    M._qw_reset();
    for (const [name, bytes] of Object.entries(files))
      withBytes(cstr(name), (pn) => {
        const at = M._qw_put(pn, bytes.length); // may grow the memory: HEAPU8 after it
        M.HEAPU8.set(bytes, at);
      });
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
      if (!(name in files)) out.files[name] = copy(M._qw_file_data(i), M._qw_file_size(i));
    }
    M._qw_reset(); // the memory of the files goes back at once
    return out;
  }

  const element = (z) => M.UTF8ToString(M._qw_element(z));
  return { run, element };
}
