// The page in headless Chromium with a file of some size and with many
// files at once: the file's row is there at once and shows its stages in
// order (reading, converting, drawing) before its download, which is the
// native program's bytes; 1000 files dropped together each get their row,
// and the one that fails its own report, the others untouched by it.
//   node --test web/test/flow.test.mjs   (QUOREL_WEB_BUILD: the build folder;
//   QUOREL_NATIVE: the native program, default build/quorel)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { chromiumArgs } from "./browser.mjs";
import { FileState, Stage } from "../messages.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const build = path.resolve(process.env.QUOREL_WEB_BUILD || path.join(root, "build-web"));
const native = path.resolve(root, process.env.QUOREL_NATIVE || "build/quorel");
const cases = path.join(root, "tests/cases");

let ctx, page, work;
const attempted = []; // every request that was not for a local file
const pageErrors = [];

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-flow-"));
  ctx = await chromium.launchPersistentContext(path.join(work, "profile"), {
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
  page = await ctx.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.goto(pathToFileURL(path.join(build, "quorel.html")).href);
  await page.waitForFunction(() => window.quorelTiming?.readyMs);
});

after(async () => {
  await ctx?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A Molden file of atom_count atoms and mode_count modes, the same bytes
// each time: [Atoms] in Bohr, [FREQ], [FR-NORM-COORD] and [INT].
function moldenFile(atom_count, mode_count) {
  let seed = 1;
  const rand = () => (seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32;
  const f = (v) => v.toFixed(6).padStart(12);
  const parts = ["[Molden Format]\n[Atoms] AU\n"];
  for (let a = 1; a <= atom_count; ++a)
    parts.push(`C ${a} 6 ${f(rand() * 40)} ${f(rand() * 40)} ${f(rand() * 40)}\n`);
  parts.push("[FREQ]\n");
  for (let m = 1; m <= mode_count; ++m) parts.push(`${f(10 + 3 * m)}\n`);
  parts.push("[FR-NORM-COORD]\n");
  for (let m = 1; m <= mode_count; ++m) {
    parts.push(`vibration ${m}\n`);
    for (let a = 0; a < atom_count; ++a)
      parts.push(`${f(rand() - 0.5)}${f(rand() - 0.5)}${f(rand() - 0.5)}\n`);
  }
  parts.push("[INT]\n");
  for (let m = 1; m <= mode_count; ++m) parts.push(`${f(rand())}\n`);
  return parts.join("");
}

const entry = (name) =>
  page.locator("li.file", { has: page.locator(".name", { hasText: new RegExp(`^${name}$`) }) });

async function download(locator) {
  const [dl] = await Promise.all([page.waitForEvent("download"), locator.click()]);
  return { name: dl.suggestedFilename(), bytes: fs.readFileSync(await dl.path()) };
}

test("a file's row at once, its stages in order, its download the native bytes", async (t) => {
  const file = path.join(work, "big.molden");
  fs.writeFileSync(file, moldenFile(300, 900)); // about 10 MB, an output of several blocks
  // Each change of the list, from the file given: its row's state, stage
  // and text, and when.
  await page.evaluate(() => {
    window.seen = [];
    const list = document.querySelector("#files");
    document.querySelector("#choose").addEventListener(
      "change",
      () => {
        const t0 = performance.now();
        const note = () => {
          const li = list.querySelector("li.file:last-child");
          if (!li) return;
          const state = li.querySelector(".state");
          const s = {
            state: li.dataset.state,
            stage: state?.dataset.stage ?? null,
            text: state?.textContent ?? "",
            ms: performance.now() - t0,
          };
          const last = window.seen.at(-1);
          if (!last || last.text !== s.text || last.state !== s.state) window.seen.push(s);
        };
        new MutationObserver(note).observe(list, {
          childList: true,
          subtree: true,
          characterData: true,
          attributes: true,
        });
        // The row in the same task as the choice, before any answer.
        queueMicrotask(note);
      },
      { capture: true },
    );
  });
  await page.setInputFiles("#choose", file);
  await page.waitForFunction(
    (written) => window.seen.some((s) => s.state === written),
    FileState.written,
    { timeout: 60000 },
  );
  const seen = await page.evaluate(() => window.seen);
  const shown = JSON.stringify(seen.slice(0, 6));
  // The row is there before the program has run, waiting for the worker
  // or already reading.
  assert.equal(seen[0].state, FileState.converting, shown);
  assert.ok(["", Stage.reading].includes(seen[0].stage), shown);
  const converting = seen.filter((s) => s.state === FileState.converting);
  const written = seen.findIndex((s) => s.state === FileState.written);
  assert.equal(written, converting.length, "written after every stage");
  // The stages in their order, each once, none left out.
  const stages = converting.map((s) => s.stage).filter((s, i, v) => s && s !== v[i - 1]);
  assert.deepEqual(stages, [Stage.reading, Stage.converting, Stage.drawing], shown);
  // How far the program has read never goes back and reaches the end; the
  // output is then written, its megabytes counted.
  const pcts = converting
    .filter((s) => s.stage === Stage.converting)
    .map((s) => Number(s.text.match(/(\d+)%/)[1]));
  assert.deepEqual(
    pcts,
    [...pcts].sort((a, b) => a - b),
    pcts.join(" "),
  );
  assert.equal(pcts.at(-1), 100);
  assert.ok(
    converting.some((s) => /converting 100%, [1-9]\d* MB written/.test(s.text)),
    JSON.stringify(converting.map((s) => s.text)),
  );
  // The download, byte for byte the native program's output.
  const got = await download(entry("big.molden").locator("a.download"));
  assert.equal(got.name, "big_fake.out");
  // The view read from the output's blocks: every mode in the table.
  await page.waitForFunction(
    () => document.querySelector("#modes tbody").dataset.rows === "900",
    null,
    { timeout: 30000 },
  );
  if (!fs.existsSync(native)) return t.skip(`no native program at ${native}`);
  const out = path.join(work, "big_native.out");
  const r = spawnSync(native, ["-o", out, "--", file]);
  assert.equal(r.status, 0, r.stderr.toString());
  assert.ok(got.bytes.equals(fs.readFileSync(out)), "the download differs from the native output");
});

// The mode table of a long file: the rows near its view in the page and
// every row reachable, on a large screen and on a phone (where the rows of
// the rigid motions, 3N modes of 300 atoms leave six, may take two lines:
// the file is shown first on a large screen, then the window narrowed).
test("a table of thousands of modes: its rows near the view in the page, every one reachable", async () => {
  for (const c of [
    { name: "long.molden", atoms: 4, count: 3000, rigid: 0, viewport: [1280, 1000] },
    { name: "narrow.molden", atoms: 300, count: 900, rigid: 6, viewport: [390, 844] },
  ]) {
    await page.setViewportSize({ width: 2560, height: 1440 });
    const file = path.join(work, c.name);
    fs.writeFileSync(file, moldenFile(c.atoms, c.count));
    await page.setInputFiles("#choose", file);
    const drawn = () =>
      page.waitForFunction(
        (n) =>
          document.querySelector("#modes tbody").dataset.rows === String(n) &&
          !("drawing" in document.documentElement.dataset),
        c.count,
        { timeout: 60000 },
      );
    await drawn();
    // The last block of the download (a click on the file's row, which
    // shows it again): its last intensity is the last mode's.
    const text = (await download(entry(c.name).locator("a.download"))).bytes.toString("latin1");
    const lastIr = [...text.matchAll(/^ IR Inten {4}--(.*)$/gm)]
      .at(-1)[1]
      .trim()
      .split(/\s+/)
      .at(-1);
    await drawn();
    // Shown on a large screen (where a rigid motion's row takes one line),
    // then looked at in the case's window: the rows' heights are measured
    // again when the table's width changes.
    await page.setViewportSize({ width: c.viewport[0], height: c.viewport[1] });
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 50))));
    // The generator's frequencies: 10 + 3 m cm-1 for mode m (from 1).
    const want = (i) => [String(i + 1), (10 + 3 * (i + 1)).toFixed(4)];

    // The rows in the page, the heights of a row and of a rigid motion's,
    // the rows seen below the header, the header's widths and the rows
    // marked selected.
    const look = () =>
      page.evaluate(() => {
        const box = document.querySelector("#modes").parentElement;
        const th = [...document.querySelectorAll("#modes thead th")];
        const rows = [...document.querySelectorAll("#modes tbody tr[data-mode]")];
        const top = th[0].getBoundingClientRect().bottom;
        const bottom = box.getBoundingClientRect().top + box.clientTop + box.clientHeight;
        const seen = rows.filter((tr) => {
          const r = tr.getBoundingClientRect();
          return r.top >= top - 1 && r.bottom <= bottom + 1;
        });
        const height = (sel) => rows.find((tr) => tr.matches(sel))?.getBoundingClientRect().height;
        return {
          rows: rows.length,
          height: height(":not(.rigid)"),
          rigidHeight: height(".rigid"),
          headHeight: th[0].getBoundingClientRect().height,
          scrollHeight: box.scrollHeight,
          widths: th.map((t) => t.getBoundingClientRect().width),
          seen: seen.map((tr) => ({
            mode: Number(tr.dataset.mode),
            cells: [...tr.cells].map((c) => c.textContent),
          })),
          selected: [...document.querySelectorAll("#modes tr.selected")].map((tr) =>
            Number(tr.dataset.mode),
          ),
        };
      });
    const scrollTo = async (y) => {
      await page.evaluate((y) => (document.querySelector("#modes").parentElement.scrollTop = y), y);
      // The rows are made again in the next frame.
      await page.evaluate(
        () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 50))),
      );
      return look();
    };

    // The columns keep their widths (to layout's fractions of a pixel).
    const sameWidths = (got, was) =>
      assert.ok(
        got.length === was.length && got.every((w, k) => Math.abs(w - was[k]) < 0.5),
        `${c.name}: columns ${got.join(" ")} px, were ${was.join(" ")} px`,
      );

    // A click at the drawn sticks' one that lies this fraction along them,
    // just above the axis: the mode the spectrum then marks.
    const clickStick = async (fraction) => {
      const [x, y] = await page.$eval(
        "#spectrum svg",
        (svg, fraction) => {
          const bars = [
            ...svg
              .querySelector("path.bars")
              .getAttribute("d")
              .matchAll(/M([-\d.]+),/g),
          ];
          const r = svg.querySelector(".pick");
          svg.scrollIntoView({ block: "nearest" });
          const p = new DOMPoint(
            Number(bars[Math.round(fraction * (bars.length - 1))][1]),
            r.y.baseVal.value + r.height.baseVal.value - 5,
          ).matrixTransform(svg.getScreenCTM());
          return [p.x, p.y];
        },
        fraction,
      );
      await page.mouse.click(x, y);
      return Number(await page.getAttribute("#spectrum .selected-mark", "data-mode"));
    };

    const top = await look();
    assert.ok(top.rows < 200, `${c.name}: ${top.rows} rows in the page`);
    assert.deepEqual(top.selected, [c.rigid], "the first vibration");
    assert.deepEqual(top.seen[0].cells.slice(0, 2), want(0));
    // The rigid motions come first (the lowest frequencies): where each
    // row starts in the table, rows of both heights counted.
    const extra = c.rigid ? top.rigidHeight - top.height : 0;
    const offset = (i) => i * top.height + Math.min(i, c.rigid) * extra;
    // The scrollbar is that of every row: its length, and where a position
    // of it puts the rows.
    assert.ok(
      Math.abs(top.scrollHeight - (top.headHeight + offset(c.count))) <= 2,
      `${c.name}: ${top.scrollHeight} px for ${c.count} rows of ${top.height} px`,
    );
    for (const at of [Math.round(c.count * 0.4), Math.round(c.count * 0.7)]) {
      const mid = await scrollTo(offset(at));
      assert.ok(mid.rows < 200, `${c.name}: ${mid.rows} rows in the page`);
      assert.ok(
        Math.abs(mid.seen[0].mode - at) <= 1,
        `row ${mid.seen[0].mode} seen first, not ${at}`,
      );
      for (const s of mid.seen) assert.deepEqual(s.cells.slice(0, 2), want(s.mode));
      sameWidths(mid.widths, top.widths);
    }
    // The end: the last mode's row, with the texts of the output's last mode.
    const end = await scrollTo(1e9);
    const last = end.seen.at(-1);
    assert.equal(last.mode, c.count - 1);
    assert.deepEqual(last.cells, [...want(c.count - 1), lastIr, ""]);
    sameWidths(end.widths, top.widths);

    // A mode far down selected by a click at its stick in the spectrum
    // (the stick nine tenths along the drawn ones, just above the axis):
    // its row made, marked and brought into view.
    await scrollTo(0);
    const far = await clickStick(0.9);
    assert.ok(far > 300, `mode ${far} picked`);
    let now = await look();
    assert.deepEqual(now.selected, [far]);
    assert.ok(
      now.seen.some((s) => s.mode === far),
      `${far} not among ${now.seen.map((s) => s.mode)}`,
    );
    assert.match(await page.textContent("#mode-label"), new RegExp(`^Mode ${far + 1}: `));
    // A row clicked there selects its mode; a stick near the low end brings
    // the table back up.
    await page.locator(`#modes tr[data-mode="${far + 10}"]`).click();
    now = await look();
    assert.deepEqual(now.selected, [far + 10]);
    assert.match(await page.textContent("#mode-label"), new RegExp(`^Mode ${far + 11}: `));
    const near = await clickStick(0);
    assert.ok(near < far - 200, `mode ${near} picked`);
    now = await look();
    assert.deepEqual(now.selected, [near]);
    assert.ok(now.seen.some((s) => s.mode === near));
    // From the keyboard, the table focused: End, the last mode; the arrows,
    // the one above or below; Page Down, more than a row; Home, the first.
    // Each selected row is made and seen.
    const keys = async (key, expect) => {
      await page.keyboard.press(key);
      const k = await look();
      const mode = expect(k.selected[0]);
      assert.deepEqual(k.selected, [mode], `${c.name}: after ${key}`);
      assert.ok(
        k.seen.some((s) => s.mode === mode),
        `${c.name}: ${mode} seen after ${key}`,
      );
      assert.match(await page.textContent("#mode-label"), new RegExp(`^Mode ${mode + 1}: `));
      return mode;
    };
    await page.focus("#modes >> xpath=..");
    await keys("End", () => c.count - 1);
    await keys("ArrowDown", () => c.count - 1);
    await keys("ArrowUp", () => c.count - 2);
    await keys("Home", () => 0);
    const paged = await keys("PageDown", (m) => m);
    assert.ok(paged > 1, `${c.name}: Page Down went to ${paged}`);
    await keys("ArrowDown", () => paged + 1);
    await entry(c.name).locator("button.remove").click();
  }
  await page.setViewportSize({ width: 1280, height: 1000 });
});

test("1000 files dropped at once: a row each, the bad one's report on its own row", async () => {
  const good = fs.readFileSync(path.join(root, "examples/co2.molden")).toString("base64");
  const bad = fs
    .readFileSync(path.join(cases, "several_files_one_bad/b.molden"))
    .toString("base64");
  const names = Array.from({ length: 1000 }, (_, i) => `w${String(i).padStart(4, "0")}.molden`);
  names[500] = "b.molden";
  const rows = await page.evaluate(
    ({ names, good, bad }) => {
      const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const [g, b] = [bytes(good), bytes(bad)];
      const dt = new DataTransfer();
      for (const n of names) dt.items.add(new File([n === "b.molden" ? b : g], n));
      const before = document.querySelectorAll("li.file").length;
      document.body.dispatchEvent(
        new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }),
      );
      // Every row is there once the drop has been handled.
      return document.querySelectorAll("li.file").length - before;
    },
    { names, good, bad },
  );
  assert.equal(rows, 1000);
  await page.waitForFunction(
    (converting) =>
      [...document.querySelectorAll("li.file")].every((li) => li.dataset.state !== converting),
    FileState.converting,
    { timeout: 300000 },
  );
  const states = await page.evaluate((names) => {
    const items = [...document.querySelectorAll("li.file")].slice(-names.length);
    return items.map((li) => ({
      name: li.querySelector(".name").textContent,
      state: li.dataset.state,
      report: li.querySelector(".report")?.textContent ?? null,
    }));
  }, names);
  assert.deepEqual(
    states.map((s) => s.name),
    names,
  );
  const failed = states.filter((s) => s.state !== FileState.written);
  assert.deepEqual(
    failed.map((s) => s.name),
    ["b.molden"],
  );
  assert.match(
    failed[0].report,
    /b\.molden: neither \[Atoms\] nor \[FR-COORD\] was found: the file holds no geometry/,
  );
  assert.equal(states.filter((s) => s.report !== null).length, 1, "one report");
  const want = fs.readFileSync(path.join(root, "tests/outputs/co2_fake.out"));
  for (const n of ["w0000", "w0501", "w0999"]) {
    const got = await download(entry(`${n}.molden`).locator("a.download"));
    assert.equal(got.name, `${n}_fake.out`);
    assert.ok(got.bytes.equals(want), n);
  }
});

test("no network request and no page error", () => {
  assert.deepEqual(attempted, []);
  assert.deepEqual(pageErrors, []);
});
