// Makes the page: one HTML file with everything inlined (the program's
// module with its WebAssembly, 3Dmol.js with its licences, the page's
// modules, the style), so that it works from file:// with no network.
//   node web/build.mjs MODULE.js VERSION OUT.html
// The page's modules are bundled by esbuild (pinned in package-lock.json)
// from their two entries, worker.js and main.js, each module keeping its
// own scope; the worker's bundle follows the program's module, whose
// quorelModule it calls.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const [modulePath, version, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: node build.mjs MODULE.js VERSION OUT.html");
  process.exit(2);
}
const read = (p) => fs.readFileSync(p, "utf8");
const nm = path.join(here, "node_modules");
const dmol = path.join(nm, "3dmol");
for (const needed of [dmol, path.join(nm, "esbuild")])
  if (!fs.existsSync(needed)) {
    console.error(`build.mjs: ${needed} is missing: run "npm ci" in ${here} first`);
    process.exit(1);
  }

const { build } = await import("esbuild");

// One entry and the modules it imports, as one script that runs them in
// the order of their imports; a module sees of another only what it
// imports (esbuild renames top-level names that two modules share).
async function bundle(entry) {
  const result = await build({
    entryPoints: [entry],
    absWorkingDir: here, // the bundle's comments name the modules relative to web/
    bundle: true,
    format: "iife",
    write: false,
    logLevel: "error",
  });
  return result.outputFiles[0].text;
}

// Text inside a <script> element must not end it or open a comment there.
function scriptSafe(name, text) {
  if (/<\/script|<!--|<script/i.test(text))
    throw new Error(`${name} holds text that would break its <script> element`);
  return text;
}
const escapeHtml = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const dmolPkg = JSON.parse(read(path.join(dmol, "package.json")));
// 3Dmol.js and the packages its build bundles, each with its licence text.
const licences = [
  ["3dmol", path.join(dmol, "LICENSE")],
  ["3Dmol-min.js bundled notices", path.join(dmol, "build/3Dmol-min.js.LICENSE.txt")],
];
for (const dep of Object.keys(dmolPkg.dependencies || {})) {
  const dir = path.join(nm, dep);
  const file = fs.existsSync(dir) && fs.readdirSync(dir).find((f) => /^licen[sc]e/i.test(f));
  if (!file) throw new Error(`no licence file for ${dep}, which 3Dmol.js bundles`);
  licences.push([
    `${dep} ${JSON.parse(read(path.join(dir, "package.json"))).version}`,
    path.join(dir, file),
  ]);
}
// gifenc, which the worker's bundle carries for the GIF export.
const gifenc = path.join(nm, "gifenc");
licences.push([
  `gifenc ${JSON.parse(read(path.join(gifenc, "package.json"))).version}`,
  path.join(gifenc, "LICENSE.md"),
]);
const licenceText = licences.map(([n, p]) => `== ${n} ==\n${read(p).trim()}\n`).join("\n");

const worker = read(modulePath) + "\n" + (await bundle("./worker.js"));
const page = await bundle("./main.js");
const parts = {
  VERSION: escapeHtml(version),
  STYLE: scriptSafe("style.css", read(path.join(here, "style.css"))),
  QUOREL_LICENSE: escapeHtml(read(path.join(here, "../LICENSE")).trim()),
  "3DMOL_VERSION": escapeHtml(dmolPkg.version),
  LICENSES: escapeHtml(licenceText),
  WORKER: scriptSafe("the worker", worker),
  "3DMOL": scriptSafe("3Dmol-min.js", read(path.join(dmol, "build/3Dmol-min.js"))),
  PAGE: scriptSafe("the page's modules", page),
};
// One pass, so that no inlined text is itself searched for placeholders.
// Line ends as the browser reads them (CR LF and CR become LF), so that
// the scripts' hashes below are those of the text it runs.
let html = read(path.join(here, "index.html"))
  .replace(/@([A-Z0-9_]+)@/g, (m, k) => (k in parts ? parts[k] : m))
  .replace(/\r\n?/g, "\n");
// The content policy runs the page's own scripts by their hashes, and no
// other inline script. The worker's text is not run as a script element
// (type text/plain): the worker is made from it as a blob.
const hashes = [...html.matchAll(/<script(?: type="module")?>([^]*?)<\/script>/g)].map(
  ([, text]) => `'sha256-${crypto.createHash("sha256").update(text, "utf8").digest("base64")}'`,
);
if (hashes.length !== 2) throw new Error(`index.html: ${hashes.length} scripts to hash, not 2`);
if (html.indexOf("@SCRIPT_HASHES@") > html.indexOf("<style>"))
  throw new Error("index.html: the content policy must come before everything inlined");
html = html.replace("@SCRIPT_HASHES@", hashes.join(" "));
fs.writeFileSync(outPath, html);
console.log(`wrote ${outPath} (${(html.length / 1e6).toFixed(1)} MB)`);
