// Benchmark of the web page (not a test): the small and large bench files
// (bench/gen.cpp) converted in the page's worker against the native
// program, and the page's whole flow, from the file given to the page to
// the first picture of the molecule and the spectrum.
//   node bench/web.mjs [--runs N]
// Needs the page (build-web/quorel.html, or QUOREL_WEB_BUILD) and web's npm
// packages; builds the release program and the generator under
// bench/work/build as bench/run does. Each round opens the page afresh (a
// new worker and module, as a user meets it) and runs the native program
// in the same round, so that a change of load falls on both.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createRequire } from "node:module";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(root, "web/package.json"));
const { chromium } = require("playwright-core");
const chromiumArgs = [
  "--headless",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--enable-unsafe-swiftshader",
]; // as web/test/page.test.mjs

const runs = Math.max(3, Number(process.argv[process.argv.indexOf("--runs") + 1]) || 5);
const build = path.join(root, "bench/work/build");
const data = path.join(root, "bench/work/data");
const page = path.resolve(
  process.env.QUOREL_WEB_BUILD || path.join(root, "build-web"),
  "quorel.html",
);
const sizes = { small: [3, 9], large: [1000, 3000] };

function sh(cmd, args) {
  const r = spawnSync(cmd, args, { stdio: "inherit", cwd: root });
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(" ")} failed`);
}

sh("cmake", ["-S", "bench", "-B", build, "-DCMAKE_BUILD_TYPE=Release"]);
sh("cmake", ["--build", build, "-j", String(os.cpus().length), "--target", "quorel", "molden_gen"]);
fs.mkdirSync(data, { recursive: true });
const native = path.join(build, "quorel/quorel");

function nativeRun(file) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(native, [file, "-o", path.join(data, "web_native.out")], { stdio: "ignore" });
  if (r.status !== 0) throw new Error(`native run failed on ${file}`);
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-bench-"));
const ctx = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.QUOREL_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: chromiumArgs,
  viewport: { width: 1280, height: 1000 },
});
await ctx.route("**/*", (r) => (r.request().url().startsWith("file:") ? r.continue() : r.abort()));

// A fresh page, its program loaded (the time from its start to that is
// readyMs), then the file given to it as a drop or a choice would.
async function pageRun(file) {
  const p = await ctx.newPage();
  await p.goto(pathToFileURL(page).href);
  await p.waitForFunction(() => window.quorelTiming?.readyMs, null, { timeout: 60000 });
  // The longest task on the page's thread (the longest frame the user
  // waits for), from the file given to a second after its first picture,
  // and then around a click on another mode.
  await p.evaluate(() => {
    window.benchLongest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        window.benchLongest = Math.max(window.benchLongest, e.duration);
    }).observe({ type: "longtask" });
  });
  await p.setInputFiles("#choose", file);
  await p.waitForFunction(() => window.quorelTiming.flow, null, { timeout: 120000 });
  await p.waitForTimeout(1000);
  const flow = await p.evaluate(() => ({
    ...window.quorelTiming.flow,
    readyMs: window.quorelTiming.readyMs,
    longestMs: window.benchLongest,
  }));
  await p.evaluate(() => (window.benchLongest = 0));
  const rows = await p.locator("#modes tbody tr").count();
  await p.locator(`#modes tr[data-mode="${Math.min(rows - 1, 5)}"]`).click();
  await p.waitForTimeout(1000);
  flow.clickLongestMs = await p.evaluate(() => window.benchLongest);
  await p.close();
  return flow;
}

const rows = [];
for (const [name, [atom_count, mode_count]] of Object.entries(sizes)) {
  const file = path.join(data, `${name}.molden`);
  sh(path.join(build, "molden_gen"), [String(atom_count), String(mode_count), file]);
  nativeRun(file);
  await pageRun(file); // warm-up of both
  const nat = [],
    conv = [],
    flow = [],
    mem = [],
    ready = [],
    longest = [],
    click = [];
  for (let i = 0; i < runs; ++i) {
    nat.push(nativeRun(file));
    const f = await pageRun(file);
    conv.push(f.convertMs);
    flow.push(f.totalMs);
    mem.push(f.memoryBytes);
    ready.push(f.readyMs);
    longest.push(f.longestMs);
    click.push(f.clickLongestMs);
  }
  rows.push({
    name,
    atom_count,
    mode_count,
    mb: fs.statSync(file).size / 1e6,
    nat: median(nat),
    conv: median(conv),
    flow: median(flow),
    mem: Math.max(...mem) / 2 ** 20,
    ready: median(ready),
    longest: median(longest),
    click: median(click),
  });
}
await ctx.close();
fs.rmSync(profile, { recursive: true, force: true });

console.log(`\nmedians of ${runs} rounds, each page run in a fresh page\n`);
console.log(
  "| size | atoms x modes | file MB | native s | in the worker s | ratio | drop to first picture s | module memory MiB | page start to program loaded s | longest frame ms | longest frame after a mode click ms |",
);
console.log("|---|---|---|---|---|---|---|---|---|---|---|");
for (const r of rows)
  console.log(
    `| ${r.name} | ${r.atom_count} x ${r.mode_count} | ${r.mb.toFixed(1)} | ${(r.nat / 1e3).toFixed(3)} | ${(r.conv / 1e3).toFixed(3)} | ${(r.conv / r.nat).toFixed(2)} | ${(r.flow / 1e3).toFixed(3)} | ${r.mem.toFixed(0)} | ${(r.ready / 1e3).toFixed(3)} | ${r.longest.toFixed(0)} | ${r.click.toFixed(0)} |`,
  );
