// The page in headless Chromium, opened from file:// with every network
// request refused: it converts dropped and chosen files to the bytes of the
// golden cases, in both layouts and both units, shows a failed file's
// report and a warning's one-click fix, animates the selected mode and
// draws the spectrum's peaks at the modes' frequencies.
//   node --test web/test/page.test.mjs   (QUOREL_WEB_BUILD: the build folder)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { FileState } from "../messages.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const build = path.resolve(process.env.QUOREL_WEB_BUILD || path.join(root, "build-web"));
const cases = path.join(root, "tests/cases");
const golden = (c, n) => fs.readFileSync(path.join(cases, c, "out", n));
const input = (p) => path.join(root, p);

// The browser as CI runs it: Debian's chromium, no first-run work, no
// background traffic, a fresh profile. Software WebGL is asked for, which
// headless Chromium without a GPU otherwise warns it will stop giving.
export const chromiumArgs = [
  "--headless",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--enable-unsafe-swiftshader",
];

let ctx, page, profile;
const attempted = []; // every request that was not for a local file
const pageErrors = [];

before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-chromium-"));
  ctx = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QUOREL_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    acceptDownloads: true,
    args: chromiumArgs,
    viewport: { width: 1280, height: 1000 },
  });
  await ctx.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith("file:")) return route.continue();
    attempted.push(url);
    return route.abort();
  });
  ctx.on("request", (r) => {
    const url = r.url();
    if (!/^(file|blob|data):/.test(url)) attempted.push(url);
  });
  // The guard works: a page of the same browser that asks for a web
  // address is refused, and the request counted.
  const probe = await ctx.newPage();
  await probe.goto("http://quorel.invalid/").catch(() => {});
  await probe.close();
  assert.ok(
    attempted.some((u) => u.startsWith("http://quorel.invalid")),
    "the network guard saw nothing",
  );
  attempted.length = 0;
  page = await ctx.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.goto(pathToFileURL(path.join(build, "quorel.html")).href);
});

after(async () => {
  await ctx?.close();
  fs.rmSync(profile, { recursive: true, force: true });
});

// Drops files on the page as a file manager would, each under a name.
async function drop(files) {
  const payload = files.map(([name, p]) => ({ name, b64: fs.readFileSync(p).toString("base64") }));
  await page.evaluate((payload) => {
    const dt = new DataTransfer();
    for (const f of payload)
      dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));
    document.body.dispatchEvent(
      new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }),
    );
  }, payload);
}

const exactly = (s) => new RegExp(`^${s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`);
const entry = (name) =>
  page.locator("li.file", { has: page.locator(".name", { hasText: exactly(name) }) });
const settled = () =>
  page.waitForFunction(
    (converting) =>
      [...document.querySelectorAll("li.file")].every((li) => li.dataset.state !== converting),
    FileState.converting,
  );

async function download(locator) {
  const [dl] = await Promise.all([page.waitForEvent("download"), locator.click()]);
  return { name: dl.suggestedFilename(), bytes: fs.readFileSync(await dl.path()) };
}

async function expectDownload(name, outName, bytes) {
  const got = await download(entry(name).locator("a.download"));
  assert.equal(got.name, outName);
  if (!got.bytes.equals(bytes) && process.env.QUOREL_KEEP)
    fs.writeFileSync(path.join(process.env.QUOREL_KEEP, outName), got.bytes);
  assert.ok(got.bytes.equals(bytes), `${name}: the download differs from the golden file`);
}

test("dropped and chosen files give the golden bytes", async () => {
  await drop([["co2.molden", input("examples/co2.molden")]]);
  await page.setInputFiles("#choose", input("tests/cases/cell_one_atom/c.molden"));
  await settled();
  await expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"));
  await expectDownload("c.molden", "c_fake.out", golden("cell_one_atom", "c_fake.out"));
  // The timings the benchmark reads: the program loaded, and the first
  // file's flow from the drop to its first picture, of which the worker's
  // answer and the run itself are parts.
  await page.waitForFunction(() => window.quorelTiming?.flow);
  const timing = await page.evaluate(() => window.quorelTiming);
  assert.ok(timing.readyMs > 0, "readyMs");
  const { totalMs, resultMs, convertMs, memoryBytes } = timing.flow;
  assert.ok(
    totalMs >= resultMs && resultMs >= convertMs && convertMs >= 0,
    JSON.stringify(timing.flow),
  );
  assert.ok(memoryBytes > 0);
  assert.ok(
    fs
      .readFileSync(input("examples/co2.molden"))
      .equals(fs.readFileSync(input("tests/inputs/co2.molden"))),
  );
});

test("a bad file shows the program's report", async () => {
  await drop([["x.molden", input("tests/cases/missing_atoms/x.molden")]]);
  await settled();
  const report = await entry("x.molden").locator("pre.report").textContent();
  const want = fs.readFileSync(path.join(cases, "missing_atoms/expected.stderr"), "utf8");
  assert.equal(report.replace(/\r\n/g, "\n"), want.replace(/\r\n/g, "\n"));
  assert.equal(await entry("x.molden").locator("a.download").count(), 0);
});

test("files without atoms, without modes, or a cell alone are shown", async () => {
  for (const [name, from, modes] of [
    ["n.molden", "no_atoms/n.molden", 2],
    ["z.molden", "no_modes/z.molden", 0],
    ["empty-cell.molden", "no_atoms_with_cell/c.molden", 0],
  ]) {
    await drop([[name, input(`tests/cases/${from}`)]]);
    await settled();
    await entry(name).locator(".name").click();
    assert.equal(await page.locator("#modes tbody tr").count(), modes, name);
  }
  // The page's own errors, if any, are counted by the last test.
});

test("the layout and the unit switches convert again", async () => {
  await page.check("#compat");
  await settled();
  await expectDownload("co2.molden", "co2_fake.out", golden("compat_example", "co2_fake.out"));
  // A new file takes the switches as they stand (compat_cell's own cell file).
  await drop([["cell.molden", input("tests/cases/compat_cell/c.molden")]]);
  await settled();
  await expectDownload("cell.molden", "cell_fake.out", golden("compat_cell", "c_fake.out"));
  await page.uncheck("#compat");
  await page.check("#kmmol");
  await settled();
  await expectDownload("co2.molden", "co2_fake.out", golden("int_unit_km_mol", "co2_fake.out"));
  await page.uncheck("#kmmol");
  await settled();
  await expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"));
});

// The native program, when there is one (CI names it in QUOREL_NATIVE): the
// example in both layouts and both units gives its bytes.
const native = process.env.QUOREL_NATIVE || path.join(root, "build/quorel");
test(
  "the example in both layouts and both units as the native program writes it",
  {
    skip: !process.env.QUOREL_NATIVE && !fs.existsSync(native) && "no native build (QUOREL_NATIVE)",
  },
  async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-native-"));
    try {
      fs.copyFileSync(input("examples/co2.molden"), path.join(dir, "co2.molden"));
      for (const compat of [false, true])
        for (const kmmol of [false, true]) {
          const args = [
            ...(compat ? ["--compat"] : []),
            ...(kmmol ? ["--int-unit=km/mol"] : []),
            "co2.molden",
          ];
          const r = spawnSync(path.resolve(native), args, { cwd: dir });
          assert.equal(r.status, 0, `native ${args.join(" ")}`);
          await page.setChecked("#compat", compat);
          await page.setChecked("#kmmol", kmmol);
          await settled();
          await expectDownload(
            "co2.molden",
            "co2_fake.out",
            fs.readFileSync(path.join(dir, "co2_fake.out")),
          );
        }
      await page.setChecked("#compat", false);
      await page.setChecked("#kmmol", false);
      await settled();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },
);

test("the unit warning offers the conversion in km/mol", async () => {
  await drop([["water.molden", input("tests/inputs/water-kmmol.molden")]]);
  await settled();
  const warning = await entry("water.molden").locator("pre.warning").textContent();
  const want = fs.readFileSync(
    path.join(cases, "int_unit_km_mol_file_warns/expected.stderr"),
    "utf8",
  );
  assert.equal(warning.replace(/\r\n/g, "\n"), want.replace(/\r\n/g, "\n"));
  await entry("water.molden").locator("button.km").click();
  await settled();
  await expectDownload(
    "water.molden",
    "water_fake.out",
    golden("int_unit_upper_case", "water_fake.out"),
  );
  assert.equal(await entry("water.molden").locator("pre.warning").count(), 0);
});

test("the selected file: modes, animation and spectrum", async () => {
  await entry("co2.molden").locator(".name").click();
  await page.waitForSelector("#modes tbody tr");
  // The golden output's frequencies and intensities, as the program wrote them.
  const text = golden("co2_example", "co2_fake.out").toString("latin1");
  const freqs = [...text.matchAll(/Frequencies --(.*)/g)].flatMap((m) =>
    m[1].trim().split(/\s+/).map(Number),
  );
  const rows = await page.$$eval("#modes tbody tr", (trs) =>
    trs.map((tr) => [...tr.cells].map((c) => c.textContent)),
  );
  assert.deepEqual(
    rows.map((r) => Number(r[1])),
    freqs,
  );

  const sticks = await page.$$eval("#spectrum .stick", (ls) =>
    ls.map((l) => ({ f: Number(l.dataset.frequency), x: Number(l.getAttribute("x1")) })),
  );
  assert.deepEqual(
    sticks.map((s) => s.f),
    freqs,
  );
  const [lo, hi] = await page.$eval("#spectrum svg", (s) => [
    Number(s.dataset.lo),
    Number(s.dataset.hi),
  ]);
  // Each stick stands where its frequency falls on the axis drawn: the
  // axis labels give the scale.
  const ticks = await page.$$eval("#spectrum svg text", (ts) =>
    ts
      .filter((t) => /^\d+$/.test(t.textContent))
      .map((t) => [Number(t.textContent), Number(t.getAttribute("x"))]),
  );
  const [[f1, x1], [f2, x2]] = [ticks[0], ticks[ticks.length - 1]];
  for (const s of sticks)
    assert.ok(Math.abs(x1 + ((s.f - f1) * (x2 - x1)) / (f2 - f1) - s.x) < 0.5, `stick at ${s.f}`);
  assert.ok(lo <= Math.min(...freqs) && hi >= Math.max(...freqs));
  // The broadened curve is highest at the strongest band (2401.7788).
  const peakX = await page.$eval("#spectrum path.curve", (p) => {
    const pts = p
      .getAttribute("d")
      .slice(1)
      .split("L")
      .map((s) => s.split(",").map(Number));
    return pts.reduce((a, b) => (b[1] < a[1] ? b : a))[0];
  });
  const strongest = sticks[freqs.indexOf(2401.7788)].x;
  assert.ok(Math.abs(peakX - strongest) < 2, `curve peak at x=${peakX}, band at x=${strongest}`);

  // A click on a peak selects its mode.
  await page.locator(`#spectrum .stick[data-mode="3"]`).click({ force: true });
  assert.match(await page.textContent("#mode-label"), /^Mode 4: 2401\.7788/);
  assert.equal(await page.getAttribute("#modes tr.selected", "data-mode"), "3");

  // The mode moves: two moments of the canvas differ.
  await page.waitForTimeout(300);
  const a = await page.locator("#molecule canvas").screenshot();
  await page.waitForTimeout(230);
  const b = await page.locator("#molecule canvas").screenshot();
  assert.ok(!a.equals(b), "the animated canvas did not change");

  // The spectrum saved as SVG and as CSV.
  const svg = await download(page.locator("#save-svg"));
  assert.equal(svg.name, "co2_ir.svg");
  assert.match(svg.bytes.toString(), /^<\?xml[^]*<svg[^]*class="stick"[^]*<\/svg>/);
  const csv = await download(page.locator("#save-csv"));
  assert.equal(csv.name, "co2_ir.csv");
  const lines = csv.bytes.toString().trim().split("\r\n");
  assert.match(lines[0], /^wavenumber_cm-1,/);
  const best = lines
    .slice(1)
    .map((l) => l.split(",").map(Number))
    .reduce((p, q) => (q[1] > p[1] ? q : p));
  assert.ok(Math.abs(best[0] - 2401.7788) <= 1, `CSV peak at ${best[0]}`);
});

test("a removed file leaves the list, and the selection moves to another", async () => {
  await drop([["gone.molden", input("examples/co2.molden")]]);
  await settled();
  await entry("gone.molden").locator(".name").click();
  assert.equal(await page.textContent("#title"), "gone.molden");
  const before = await page.locator("li.file").count();
  await entry("gone.molden").locator("button.remove").click();
  assert.equal(await entry("gone.molden").count(), 0);
  assert.equal(await page.locator("li.file").count(), before - 1);
  assert.equal(await page.locator("li.file.selected").count(), 1);
  const shown = await page.textContent("#title");
  assert.equal(await page.locator("li.file.selected .name").textContent(), shown);
});

test("nothing was asked of the network and the page threw nothing", () => {
  assert.deepEqual(attempted, []);
  assert.deepEqual(pageErrors, []);
});
