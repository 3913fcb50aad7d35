// Benchmark of the web page (not a test): the small and large bench files
// (bench/gen.cpp) converted in the page's worker against the native
// program, and the page's whole flow: the file's row shown, the first
// picture of the molecule and the spectrum, the longest frame while the
// page draws and when a mode is then selected, and the page's memory.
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
import { chromiumArgs as testChromiumArgs } from "../web/test/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(root, "web/package.json"));
const { chromium } = require("playwright-core");
const chromiumArgs = [
  ...testChromiumArgs,
  // No renderer started ahead for the next page: each page's process is
  // the one that appears with it.
  "--disable-features=SpareRendererForSitePerProcess",
];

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

// The native program's peak resident memory on a file, in MiB (Python's
// getrusage of its child; "?" without /usr/bin/python3).
function nativeMemory(file) {
  const py =
    "import resource, subprocess, sys; subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); " +
    "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024)";
  const r = spawnSync("/usr/bin/python3", [
    "-c",
    py,
    native,
    file,
    "-o",
    path.join(data, "web_native.out"),
  ]);
  return r.status === 0 ? Number(r.stdout.toString()) : NaN;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const browser = await chromium.launch({
  executablePath: process.env.QUOREL_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: chromiumArgs,
});
const ctx = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
await ctx.route("**/*", (r) => (r.request().url().startsWith("file:") ? r.continue() : r.abort()));
const system = await browser.newBrowserCDPSession();
const renderers = async () =>
  new Set(
    (await system.send("SystemInfo.getProcessInfo")).processInfo
      .filter((q) => q.type === "renderer")
      .map((q) => q.id),
  );
// The context's first page brings a process of the context's own: a blank
// page holds it, so that each page measured brings exactly one, its own.
await (await ctx.newPage()).goto("about:blank");

// A process's own memory in MiB: resident pages that are not shared files
// (the program's code), i.e. the heaps of the page and its worker, the
// module's memory, the pictures; 0 once it has ended.
function ownMemory(pid) {
  try {
    const s = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const kib = (k) => Number(s.match(new RegExp(`${k}:\\s+(\\d+)`))[1]);
    return (kib("RssAnon") + kib("RssShmem")) / 1024;
  } catch {
    return 0;
  }
}

// Long animation frames (over 50 ms: the browser reports no shorter ones),
// kept by the page from the moment this is installed; and the time from
// the file given to its row in the list.
function watchPage() {
  window.benchFrames = [];
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) window.benchFrames.push({ at: e.startTime, ms: e.duration });
  }).observe({ type: "long-animation-frame" });
  document.querySelector("#choose").addEventListener(
    "change",
    () => {
      const t0 = performance.now();
      window.benchGiven = t0;
      new MutationObserver((_, obs) => {
        if (!document.querySelector("#files li")) return;
        window.benchRowMs = performance.now() - t0;
        obs.disconnect();
      }).observe(document.querySelector("#files"), { childList: true, subtree: true });
    },
    { capture: true },
  );
}

const longest = (frames, from, to) =>
  Math.max(0, ...frames.filter((f) => f.at >= from && f.at < to).map((f) => f.ms));
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));

// A fresh page, its program loaded (the time from its start to that is
// readyMs), then the file given to it as a drop or a choice would; the
// drawing waited for, then another mode selected.
async function pageRun(file, modeCount) {
  const before = await renderers();
  const p = await ctx.newPage();
  await p.goto(pathToFileURL(page).href);
  await p.waitForFunction(() => window.quorelTiming?.readyMs, null, { timeout: 60000 });
  const pid = [...(await renderers())].find((id) => !before.has(id));
  if (!pid) throw new Error("the page's process was not found");
  await p.evaluate(watchPage);
  await pause(300); // the page settled
  const idle = ownMemory(pid);
  let peak = idle;
  const sampler = setInterval(() => (peak = Math.max(peak, ownMemory(pid))), 10);
  await p.setInputFiles("#choose", file);
  await p.waitForFunction(() => window.quorelTiming.flow, null, { timeout: 120000 });
  await p.waitForFunction(
    (n) => document.querySelector("#modes tbody").dataset.rows === String(n),
    modeCount,
    { timeout: 60000 },
  );
  await pause(1000); // the first mode moving
  const clickAt = await p.evaluate(() => performance.now());
  await p.locator(`#modes tr[data-mode="${Math.min(10, modeCount - 1)}"]`).click();
  await pause(1500);
  clearInterval(sampler);
  const r = await p.evaluate(() => ({
    ...window.quorelTiming.flow,
    readyMs: window.quorelTiming.readyMs,
    rowMs: window.benchRowMs,
    given: window.benchGiven,
    frames: window.benchFrames,
  }));
  await p.close();
  return {
    ...r,
    drawFrameMs: longest(r.frames, r.given, clickAt),
    modeFrameMs: longest(r.frames, clickAt, Infinity),
    peakMiB: peak,
    idleMiB: idle,
  };
}

const rows = [];
for (const [name, [atom_count, mode_count]] of Object.entries(sizes)) {
  const file = path.join(data, `${name}.molden`);
  sh(path.join(build, "molden_gen"), [String(atom_count), String(mode_count), file]);
  // The modes the page lists (the generator's modes of frequency zero are
  // left out), from the native program's output.
  nativeRun(file);
  const listed = (
    fs.readFileSync(path.join(data, "web_native.out"), "latin1").match(/ Frequencies --.*/g) || []
  )
    .map((l) => l.trim().split(/\s+/).length - 2)
    .reduce((a, b) => a + b, 0);
  await pageRun(file, listed); // warm-up of both
  const runsOf = {};
  const keep = (k, v) => (runsOf[k] ??= []).push(v);
  for (let i = 0; i < runs; ++i) {
    keep("nat", nativeRun(file));
    const f = await pageRun(file, listed);
    keep("conv", f.convertMs);
    keep("row", f.rowMs);
    keep("flow", f.totalMs);
    keep("drawFrame", f.drawFrameMs);
    keep("modeFrame", f.modeFrameMs);
    keep("peak", f.peakMiB);
    keep("idle", f.idleMiB);
    keep("module", f.memoryBytes / 2 ** 20);
    keep("ready", f.readyMs);
  }
  const mb = fs.statSync(file).size / 1e6;
  const nativeMiB = nativeMemory(file);
  const m = Object.fromEntries(Object.entries(runsOf).map(([k, v]) => [k, median(v)]));
  rows.push({
    name,
    atom_count,
    mode_count,
    mb,
    nativeMiB,
    ...m,
    worstFrame: Math.max(...runsOf.drawFrame, ...runsOf.modeFrame),
    worstPeak: Math.max(...runsOf.peak),
  });
}
await browser.close();

const fmt = (v, d) => v.toFixed(d);
const frame = (ms) => (ms > 0 ? fmt(ms, 0) : "< 50");
console.log(`\nmedians of ${runs} rounds, each page run in a fresh page\n`);
console.log(
  "| size | atoms x modes | file MB | native s | in the worker s | ratio | row shown ms | first picture s | longest frame, drawing ms | longest frame, mode selected ms | page memory MiB | x file | page before the file MiB | module memory MiB | native memory MiB | page start to program loaded s |",
);
console.log("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|");
for (const r of rows)
  console.log(
    `| ${r.name} | ${r.atom_count} x ${r.mode_count} | ${fmt(r.mb, 1)} | ${fmt(r.nat / 1e3, 3)} | ${fmt(r.conv / 1e3, 3)} | ${fmt(r.conv / r.nat, 2)} | ${fmt(r.row, 0)} | ${fmt(r.flow / 1e3, 3)} | ${frame(r.drawFrame)} | ${frame(r.modeFrame)} | ${fmt(r.peak, 0)} | ${r.mb >= 1 ? fmt((r.peak * 2 ** 20) / (r.mb * 1e6), 2) : "-"} | ${fmt(r.idle, 0)} | ${fmt(r.module, 0)} | ${isNaN(r.nativeMiB) ? "?" : fmt(r.nativeMiB, 0)} | ${fmt(r.ready / 1e3, 3)} |`,
  );
console.log("\nworst of the rounds:");
for (const r of rows)
  console.log(
    `${r.name}: longest frame ${frame(r.worstFrame)} ms, page memory ${fmt(r.worstPeak, 0)} MiB`,
  );
