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
// A case's output file: its own (out/), or a shared one its outputs file
// names (tests/outputs).
function golden(c, n) {
  const own = path.join(cases, c, "out", n);
  if (fs.existsSync(own)) return fs.readFileSync(own);
  for (const l of fs.readFileSync(path.join(cases, c, "outputs"), "utf8").split("\n")) {
    const [file, name] = l.split(" ");
    if ((name || file) === n) return fs.readFileSync(path.join(cases, "../outputs", file));
  }
  throw new Error(`case ${c} leaves no ${n}`);
}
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
async function drop(files, p = page) {
  const payload = files.map(([name, from]) => ({
    name,
    b64: fs.readFileSync(from).toString("base64"),
  }));
  await p.evaluate((payload) => {
    const dt = new DataTransfer();
    for (const f of payload)
      dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));
    document.body.dispatchEvent(
      new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }),
    );
  }, payload);
}

const exactly = (s) => new RegExp(`^${s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`);
const entry = (name, p = page) =>
  p.locator("li.file", { has: p.locator(".name", { hasText: exactly(name) }) });
const settled = (p = page) =>
  p.waitForFunction(
    (converting) =>
      [...document.querySelectorAll("li.file")].every((li) => li.dataset.state !== converting),
    FileState.converting,
  );

async function download(locator, p = page) {
  const [dl] = await Promise.all([p.waitForEvent("download"), locator.click()]);
  return { name: dl.suggestedFilename(), bytes: fs.readFileSync(await dl.path()) };
}

async function expectDownload(name, outName, bytes, p = page) {
  const got = await download(entry(name, p).locator("a.download"), p);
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
    // The table is filled a slice of rows a frame.
    await page.waitForFunction(
      (n) => document.querySelectorAll("#modes tbody tr").length === n,
      modes,
    );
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

test("the note of an assumed unit offers the conversion in km/mol", async () => {
  await drop([["assumed.molden", input("examples/co2.molden")]]);
  await settled();
  const note = await entry("assumed.molden").locator("pre.warning").textContent();
  const want = fs
    .readFileSync(path.join(cases, "co2_example/expected.stderr"), "utf8")
    .replace("co2.molden", "assumed.molden");
  assert.equal(note.replace(/\r\n/g, "\n"), want.replace(/\r\n/g, "\n"));
  await entry("assumed.molden").locator("button.km").click();
  await settled();
  await expectDownload(
    "assumed.molden",
    "assumed_fake.out",
    golden("int_unit_km_mol", "co2_fake.out"),
  );
  assert.equal(await entry("assumed.molden").locator("pre.warning").count(), 0);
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

// A page of its own, opened as the main one, its errors counted by the
// last test; prepare() runs in it before the page's own scripts.
async function freshPage(prepare) {
  const p = await ctx.newPage();
  p.on("pageerror", (e) => pageErrors.push(e.message));
  if (prepare) await p.addInitScript(prepare);
  await p.goto(pathToFileURL(path.join(build, "quorel.html")).href);
  return p;
}

test("without WebGL the molecule is not drawn, and everything else works", async () => {
  const p = await freshPage(() => {
    for (const Canvas of [self.HTMLCanvasElement, self.OffscreenCanvas].filter(Boolean)) {
      const get = Canvas.prototype.getContext;
      Canvas.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
      };
    }
  });
  try {
    assert.match(
      await p.textContent("#molecule"),
      /^The molecule cannot be drawn: this browser gives the page no WebGL/,
    );
    await drop([["co2.molden", input("examples/co2.molden")]], p);
    await settled(p);
    await expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"), p);
    // The spectrum and the table are drawn in the frames that follow.
    await p.waitForFunction(
      () =>
        document.querySelectorAll("#modes tbody tr").length === 4 &&
        document.querySelectorAll("#spectrum .stick").length === 4,
    );
  } finally {
    await p.close();
  }
});

test("a file the page fails to draw says so, and its download is whole", async () => {
  const p = await freshPage();
  try {
    await p.evaluate(() => {
      $3Dmol.GLViewer.prototype.addModel = () => {
        throw new RangeError("Array buffer allocation failed");
      };
    });
    await drop([["co2.molden", input("examples/co2.molden")]], p);
    await settled(p);
    // The drawing, a frame after the answer, fails.
    await entry("co2.molden", p).locator(".state", { hasText: "not shown" }).waitFor();
    assert.equal(await entry("co2.molden", p).locator(".state").textContent(), "not shown");
    const why = /^The page cannot show this file \(Array buffer allocation failed\); its download/;
    assert.match(await entry("co2.molden", p).locator("p.unshown").textContent(), why);
    assert.match(await p.textContent("#note"), why);
    assert.equal(await p.locator("#modes tbody tr").count(), 0);
    await expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"), p);
  } finally {
    await p.close();
  }
});

test("a file whose name is empty or blank is refused with the reason", async () => {
  for (const name of ["", "   "]) {
    await drop([[name, input("examples/co2.molden")]]);
    await settled();
    const item = page.locator("li.file").last();
    assert.equal(await item.locator(".name").textContent(), name);
    assert.match(await item.locator("pre.report").textContent(), /name is empty or only blanks/);
    assert.equal(await item.locator("a.download").count(), 0);
    await item.locator("button.remove").click();
  }
});

test("the content policy runs only the page's own scripts, and allows no form or base", async () => {
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', "content");
  const directives = new Map(
    policy.split(";").map((d) => {
      const [name, ...values] = d.trim().split(/\s+/);
      return [name, values];
    }),
  );
  assert.deepEqual(directives.get("form-action"), ["'none'"]);
  assert.deepEqual(directives.get("base-uri"), ["'none'"]);
  assert.ok(!directives.get("script-src").includes("'unsafe-inline'"), policy);
  // What markup put into the page could try: an inline script, a base
  // address, a form sent away. Each is refused, and reported as refused.
  const p = await freshPage();
  try {
    const tried = await p.evaluate(async () => {
      const refused = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        refused.push(e.effectiveDirective),
      );
      const script = document.createElement("script");
      script.textContent = "window.injected = true";
      document.body.append(script);
      const base = document.createElement("base");
      base.href = "http://quorel.invalid/";
      document.head.append(base);
      const form = document.createElement("form");
      form.action = "http://quorel.invalid/form";
      document.body.append(form);
      form.submit();
      await new Promise((r) => setTimeout(r, 300));
      return { injected: window.injected === true, base: document.baseURI, refused };
    });
    assert.equal(tried.injected, false);
    assert.match(tried.base, /^file:/);
    assert.deepEqual(tried.refused.sort(), ["base-uri", "form-action", "script-src-elem"]);
  } finally {
    await p.close();
  }
});

test("nothing was asked of the network and the page threw nothing", () => {
  assert.deepEqual(attempted, []);
  assert.deepEqual(pageErrors, []);
});
