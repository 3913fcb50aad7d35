// The golden cases of tests/cases through the WebAssembly build under node:
// every case in one module, called again and again, byte for byte against
// the same expectation files as the native build (see tests/golden_test.cpp
// for the format). Also the decimal check of the browser's C library.
//   node --test web/test/golden.test.mjs   (QUOREL_WEB_BUILD: the build folder)
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { quorelRunner } from "../convert.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const build = path.resolve(process.env.QUOREL_WEB_BUILD || path.join(root, "build-web"));
const casedir = path.join(root, "tests/cases");
const require = createRequire(import.meta.url);

// The shared inputs: the bundled examples, and the inputs of tests alone.
const sharedInputDirs = [path.join(root, "examples"), path.join(root, "tests/inputs")];
const sharedOutputDir = path.join(root, "tests/outputs");
const isMeta = (n) =>
  ["args", "stdin", "why", "out", "inputs", "outputs"].includes(n) || n.startsWith("expected.");
const readOr = (p, dflt) => (fs.existsSync(p) ? fs.readFileSync(p) : dflt);
const lines = (text) => {
  const v = text.split("\n");
  if (v[v.length - 1] === "") v.pop();
  return v;
};
const toCrlf = (b) => Buffer.from(b.toString("latin1").replace(/\n/g, "\r\n"), "latin1");

// The shared files that a list file names ("FILE" or "FILE NAME"), by the
// name each takes in the case: the first of dirs that holds it.
function sharedFiles(list, dirs) {
  const from = {};
  for (const l of lines(readOr(list, Buffer.alloc(0)).toString("utf8"))) {
    const [file, name] = l.split(" ");
    const dir = dirs.find((d) => fs.existsSync(path.join(d, file)));
    assert.ok(dir, `${list} names ${file}, which no shared folder holds`);
    from[name || file] = path.join(dir, file);
  }
  return from;
}

// The case's own files and the shared ones its "inputs" names.
function caseInputs(dir) {
  const from = sharedFiles(path.join(dir, "inputs"), sharedInputDirs);
  for (const n of fs.readdirSync(dir)) if (!isMeta(n)) from[n] = path.join(dir, n);
  return from;
}

// The files the case must leave: its out/ and the shared ones its "outputs"
// names.
function caseOutputs(dir) {
  const from = sharedFiles(path.join(dir, "outputs"), [sharedOutputDir]);
  const outdir = path.join(dir, "out");
  if (fs.existsSync(outdir)) for (const n of fs.readdirSync(outdir)) from[n] = path.join(outdir, n);
  return from;
}

function runCase(q, dir, crlf) {
  const inputs = {};
  for (const [n, p] of Object.entries(caseInputs(dir))) {
    const bytes = fs.readFileSync(p);
    inputs[n] = crlf && n.endsWith(".molden") ? toCrlf(bytes) : bytes;
  }
  const args = lines(readOr(path.join(dir, "args"), Buffer.alloc(0)).toString("utf8"));
  const res = q.run(args, inputs, readOr(path.join(dir, "stdin"), null));
  const made = {}; // each output joined from its blocks
  for (const [n, blocks] of Object.entries(res.files)) made[n] = Buffer.concat(blocks);
  return { ...res, made };
}

const load = require(path.join(build, "web/quorel_web.js"));
const q = quorelRunner(await load());

for (const name of fs.readdirSync(casedir).sort()) {
  const dir = path.join(casedir, name);
  if (name.includes(".") || !fs.statSync(dir).isDirectory()) continue;
  // The browser's files are a store of names without folders: a case that
  // makes folders, or names a folder of the machine, has nothing to run on.
  const args = lines(readOr(path.join(dir, "args"), Buffer.alloc(0)).toString("utf8"));
  const skip =
    fs.existsSync(path.join(dir, "folders")) || args.some((a) => a.startsWith("/"))
      ? "needs folders, which the browser's file store does not have"
      : false;
  test(`case ${name}`, { skip }, () => {
    const res = runCase(q, dir, false);
    assert.equal(`${res.status}\n`, fs.readFileSync(path.join(dir, "expected.status"), "utf8"));
    assert.equal(
      Buffer.from(res.stdout).toString("latin1"),
      fs.readFileSync(path.join(dir, "expected.stdout"), "latin1"),
    );
    assert.equal(
      Buffer.from(res.stderr).toString("latin1"),
      fs.readFileSync(path.join(dir, "expected.stderr"), "latin1"),
    );
    const want = caseOutputs(dir);
    assert.deepEqual(Object.keys(res.made).sort(), Object.keys(want).sort(), "files left behind");
    for (const [n, p] of Object.entries(want))
      assert.ok(Buffer.from(res.made[n]).equals(fs.readFileSync(p)), n);
    if (res.status === 0) {
      const again = runCase(q, dir, true);
      assert.equal(again.status, 0, "with CR LF line ends");
      assert.deepEqual(again.stdout, res.stdout, "with CR LF line ends");
      assert.deepEqual(again.made, res.made, "with CR LF line ends");
    }
  });
}

test("decimal conversions of the browser's C library", () => {
  const out = execFileSync(process.execPath, [path.join(build, "web/quorel_decimal_check.js")]);
  assert.match(out.toString(), /as the standard conversions/);
});
