// What the page shows of the selected file, in headless Chromium with the
// network refused: the mode table (reduced masses and force constants
// where the output has them, imaginary modes and rigid motions marked,
// the first vibration selected), the spectrum (sticks where its numbered
// axis puts them, its settings, the tooltip and a click at a stick
// selecting its mode), its exports
// (SVG with the title, PNG, CSV, JCAMP-DX read back here), an
// experimental spectrum dropped on it and bad ones refused, the mode
// moving with arrows on request, its GIF and WebM walked here, and the
// layout on a phone and on a large screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { openPage, golden, input } from "./browser.mjs";
import { parseAffn, walkGif, ebml } from "./readers.mjs";

let b;
before(async () => (b = await openPage()));
after(() => b?.close());

// The numbers of a golden output's lines that start with this label.
const column = (text, label) =>
  [...text.matchAll(new RegExp(`^ ${label}(.*)$`, "gm"))].flatMap((m) =>
    m[1].trim().split(/\s+/).map(Number),
  );

async function show(label, file) {
  await b.drop([[label, input(file)]]);
  await b.settled();
  await b.entry(label).locator(".name").click();
  await b.page.waitForSelector("#modes tbody[data-rows]");
}
const cells = () =>
  b.page.$$eval("#modes tbody tr[data-mode]", (trs) =>
    trs.map((tr) => [...tr.cells].map((c) => c.textContent)),
  );
const selectedMode = () => b.page.getAttribute("#modes tr.selected", "data-mode");

test("the mode table: masses and force constants, imaginary modes, rigid motions not selected first", async () => {
  // OpenMolcas lists two rotations beside water's three vibrations; with
  // --compat the output has reduced masses and force constants.
  await show("openmolcas.molden", "tests/inputs/openmolcas-rmass.molden");
  const row = b.entry("openmolcas.molden");
  await row.locator("details.options summary").click();
  await row.locator('[data-key="compat"]').setChecked(true);
  await b.settled();
  await row.locator('[data-key="intUnit"]').selectOption("km/mol");
  await b.settled();
  const text = golden("rmass_openmolcas", "openmolcas-rmass_fake.out").toString("latin1");
  const plainBlocks = text.slice(text.indexOf("\n Frequencies --"));
  const rows = await cells();
  assert.deepEqual(
    rows.map((r) => Number(r[1])),
    column(plainBlocks, "Frequencies --"),
  );
  assert.deepEqual(
    rows.map((r) => Number(r[2])),
    column(plainBlocks, "IR Inten    --"),
  );
  assert.deepEqual(
    rows.map((r) => Number(r[3])),
    column(plainBlocks, "Red. masses --"),
  );
  assert.deepEqual(
    rows.map((r) => Number(r[4])),
    column(plainBlocks, "Frc consts  --"),
  );
  assert.deepEqual(
    rows.map((r) => r[5]),
    ["rotation or translation", "rotation or translation", "", "", ""],
  );
  assert.deepEqual(await b.page.$$eval("#modes tr.rigid", (t) => t.map((r) => r.dataset.mode)), [
    "0",
    "1",
  ]);
  assert.equal(await selectedMode(), "2");
  assert.match(await b.page.textContent("#mode-label"), /^Mode 3: 1622\.0543/);
  // The spectrum leaves the rigid motions out: its sticks are the three
  // vibrations'.
  const a = await axis();
  const drawn = (await sticks()).map((x) => a.at(x.x));
  assert.equal(drawn.length, 3);
  drawn.forEach((f, k) => assert.ok(Math.abs(f - Number(rows[2 + k][1])) < 1, `stick at ${f}`));
  // Kept through a change of options that converts again.
  await b.page.locator('#modes tr[data-mode="4"]').click();
  await row.locator('[data-key="hpmodes"]').setChecked(true);
  await b.settled();
  assert.equal(await selectedMode(), "4");

  // An imaginary mode is marked, and it is a vibration: selected first.
  await show("imaginary.molden", "tests/cases/negative_frequency/m.molden");
  assert.deepEqual(
    (await cells()).map((r) => r[r.length - 1]),
    ["imaginary", ""],
  );
  assert.equal(await b.page.locator("#modes tr.imaginary").count(), 1);
  assert.equal(await selectedMode(), "0");
  // Without --compat there are no mass columns.
  assert.equal((await cells())[0].length, 4);
});

// The wavenumber at a horizontal position of the drawn spectrum, from
// its numbered ticks.
async function axis() {
  const ticks = await b.page.$$eval("#spectrum .tick-x", (ts) =>
    ts.map((t) => [Number(t.textContent), Number(t.getAttribute("x"))]),
  );
  const [[f1, x1], [f2, x2]] = [ticks[0], ticks[ticks.length - 1]];
  return {
    at: (x) => f1 + ((x - x1) * (f2 - f1)) / (x2 - x1),
    falling: x2 < x1 === f2 > f1,
    ticks,
  };
}
// The sticks drawn, in the order of their modes: where each stands and
// its top, in the figure's pixels.
const sticks = () =>
  b.page.$eval("#spectrum path.bars", (p) =>
    [...p.getAttribute("d").matchAll(/M([-\d.]+),[-\d.]+V([-\d.]+)/g)].map((m) => ({
      x: Number(m[1]),
      top: Number(m[2]),
    })),
  );
// The point of the window at the figure's pixel (x, y), the figure
// scrolled into view.
const onPage = (x, y) =>
  b.page.$eval(
    "#spectrum svg",
    (svg, [x, y]) => {
      svg.scrollIntoView({ block: "nearest" });
      const p = new DOMPoint(x, y).matrixTransform(svg.getScreenCTM());
      return [p.x, p.y];
    },
    [x, y],
  );
const tooltip = () => b.page.textContent("#spectrum .pick title");
const curvePeak = () =>
  b.page.$eval("#spectrum path.curve", (p) =>
    p
      .getAttribute("d")
      .slice(1)
      .split("L")
      .map((s) => s.split(",").map(Number))
      .reduce((a, q) => (q[1] < a[1] ? q : a)),
  );

test("the spectrum: title, numbered axes, sticks where the axis puts them, its settings", async () => {
  await show("co2.molden", "examples/co2.molden");
  const freqs = column(golden("co2_example", "co2_fake.out").toString("latin1"), "Frequencies --");
  assert.equal(await b.page.textContent("#spectrum .title"), "co2.molden");
  assert.equal(await b.page.textContent("#spectrum .label-x"), "Wavenumber (cm⁻¹)");
  assert.ok((await b.page.locator("#spectrum .tick-y").count()) >= 3);
  assert.ok((await b.page.locator("#spectrum .tick-s").count()) >= 3);
  let a = await axis();
  assert.ok(a.falling, "high wavenumbers on the left");
  const s = await sticks();
  assert.equal(s.length, freqs.length);
  s.forEach((x, k) => assert.ok(Math.abs(a.at(x.x) - freqs[k]) < 1, `stick at ${freqs[k]}`));
  assert.ok(
    Math.abs(a.at((await curvePeak())[0]) - 2401.7788) < 3,
    "the curve's peak at the strongest band",
  );
  // The first vibration is selected and marked.
  assert.equal(await b.page.getAttribute("#spectrum .selected-mark", "data-mode"), "0");
  assert.equal(await b.page.getAttribute("#spectrum .selected-stick", "data-mode"), "0");
  // The pointer over a peak, a few pixels beside it, shows its mode,
  // frequency and intensity; away from every peak, nothing.
  const ir = column(golden("co2_example", "co2_fake.out").toString("latin1"), "IR Inten    --");
  // A height just above the axis, where every stick stands.
  const low = await b.page.$eval(
    "#spectrum .pick",
    (r) => r.y.baseVal.value + r.height.baseVal.value - 5,
  );
  await b.page.mouse.move(...(await onPage(s[3].x + 2, low)));
  assert.equal(await tooltip(), `Mode 4: ${freqs[3]} cm-1, ${ir[3]} km/mol`);
  const between = (s[2].x + s[3].x) / 2;
  await b.page.mouse.move(...(await onPage(between, low)));
  assert.equal(await tooltip(), "");
  // A click there selects nothing; a click at a peak selects its mode, and
  // only the mark and the selected stick are made again.
  await b.page.evaluate(() => {
    const svg = document.querySelector("#spectrum svg");
    window.kept = [svg, ...svg.querySelectorAll("path.bars, path.curve, .tick-x, .pick")];
  });
  await b.page.mouse.click(...(await onPage(between, low)));
  assert.equal(await selectedMode(), "0");
  await b.page.mouse.click(...(await onPage(s[3].x - 2, low)));
  assert.match(await b.page.textContent("#mode-label"), /^Mode 4: 2401\.7788/);
  assert.equal(await selectedMode(), "3");
  assert.equal(await b.page.getAttribute("#spectrum .selected-mark", "data-mode"), "3");
  assert.equal(await b.page.getAttribute("#spectrum .selected-stick", "data-mode"), "3");
  assert.equal(
    await b.page.locator("#spectrum .selected-mark, #spectrum .selected-stick").count(),
    2,
  );
  assert.equal(Number(await b.page.getAttribute("#spectrum .selected-stick", "x1")), s[3].x);
  assert.ok(
    await b.page.evaluate(
      () =>
        window.kept[0] === document.querySelector("#spectrum svg") &&
        window.kept.every((e) => e.isConnected),
    ),
    "the figure kept its elements",
  );

  // Gaussian bands, a scaling factor, a range drawn rising.
  await b.page.selectOption("#shape", "gaussian");
  for (const [id, v] of [
    ["fwhm", "10"],
    ["factor", "0.96"],
    ["range-lo", "500"],
    ["range-hi", "3000"],
  ]) {
    await b.page.fill(`#${id}`, v);
    await b.page.dispatchEvent(`#${id}`, "change");
  }
  await b.page.uncheck("#reversed");
  a = await axis();
  assert.ok(!a.falling, "rising when asked");
  assert.ok(a.ticks[0][0] >= 500 && a.ticks[a.ticks.length - 1][0] <= 3000);
  assert.match(
    await b.page.textContent("#spectrum .subtitle"),
    /Gaussian bands, FWHM 10 cm⁻¹, frequencies × 0\.96/,
  );
  (await sticks()).forEach((x, k) =>
    assert.ok(Math.abs(a.at(x.x) - freqs[k] * 0.96) < 1, `scaled stick ${freqs[k]}`),
  );
  assert.ok(Math.abs(a.at((await curvePeak())[0]) - 2401.7788 * 0.96) < 2);
  // A value that is not one is named, and the drawing keeps its settings.
  await b.page.fill("#fwhm", "wide");
  await b.page.dispatchEvent("#fwhm", "change");
  assert.match(await b.page.textContent("#spectrum-error"), /the width must be a number/);
  assert.match(await b.page.textContent("#spectrum .subtitle"), /FWHM 10 cm⁻¹/);
  await b.page.fill("#fwhm", "10");
  await b.page.dispatchEvent("#fwhm", "change");
  assert.equal(await b.page.textContent("#spectrum-error"), "");
});

test("the spectrum's exports: SVG with its title, PNG, CSV, JCAMP-DX read back here", async () => {
  const svg = await b.download(b.page.locator("#save-svg"));
  assert.equal(svg.name, "co2_ir.svg");
  const t = svg.bytes.toString();
  assert.match(
    t,
    /^<\?xml[^]*<svg xmlns="http:\/\/www.w3.org\/2000\/svg"[^]*class="stick"[^]*<\/svg>\n$/,
  );
  assert.match(t, /<text [^>]*class="title">co2\.molden<\/text>/);
  assert.match(t, /width="1200" height="600"/);
  const png = await b.download(b.page.locator("#save-png"));
  assert.equal(png.name, "co2_ir.png");
  assert.ok(png.bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
  assert.deepEqual([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)], [2400, 1200]);
  const csv = await download("#save-csv", "co2_ir.csv");
  const lines = csv.trim().split("\r\n");
  assert.equal(lines[0], "wavenumber_cm-1,epsilon_L_mol-1_cm-1");
  const points = lines.slice(1).map((l) => l.split(",").map(Number));
  assert.equal(points.length, 2501); // 500 to 3000 cm-1
  const best = points.reduce((p, q) => (q[1] > p[1] ? q : p));
  assert.ok(Math.abs(best[0] - 2401.7788 * 0.96) <= 1, `CSV peak at ${best[0]}`);
  const jdx = await download("#save-jcamp", "co2_ir.jdx");
  const r = parseAffn(jdx);
  assert.equal(r.first, "##TITLE=co2.molden: computed IR spectrum");
  assert.equal(r.labels.get("JCAMP-DX"), "4.24");
  assert.equal(r.labels.get("XYDATA"), "(X++(Y..Y))");
  assert.equal(r.labels.get("$FREQUENCY SCALING"), "0.96");
  assert.match(r.labels.get("ORIGIN"), /^Quorel \S+, from co2_fake\.out$/);
  r.ys.forEach((y, i) => assert.ok(Math.abs(y - points[i][1]) <= best[1] * 1e-6, `point ${i}`));
  fs.writeFileSync(jdxPath, jdx);
});
const jdxPath = `${process.env.TMPDIR || "/tmp"}/quorel-view-test-${process.pid}.jdx`;
async function download(selector, name) {
  const d = await b.download(b.page.locator(selector));
  assert.equal(d.name, name);
  return d.bytes.toString("latin1");
}

test("an experimental spectrum dropped on the computed one, and bad ones refused", async () => {
  // The page's own JCAMP-DX export, dropped back: drawn over the curve,
  // its peak where the curve's is.
  await b.drop([["co2-measured.jdx", jdxPath]], "#spectrum");
  const rowsBefore = await b.page.locator("li.file").count();
  await b.page.waitForSelector("#spectrum path.experimental");
  const exp = await b.page.$eval("#spectrum path.experimental", (p) =>
    p
      .getAttribute("d")
      .slice(1)
      .split(/[LM]/)
      .map((s) => s.split(",").map(Number))
      .reduce((a, q) => (q[1] < a[1] ? q : a)),
  );
  const peak = await curvePeak();
  assert.ok(
    Math.abs(exp[0] - peak[0]) < 1.5 && Math.abs(exp[1] - peak[1]) < 1.5,
    `${exp} vs ${peak}`,
  );
  assert.match(await b.page.textContent("#spectrum .legend"), /co2-measured\.jdx \(experimental/);
  assert.equal(await b.page.textContent("#experimental-state"), "co2-measured.jdx");
  // A CSV in transmittance (percent), chosen.
  const csv = [
    "cm-1,%T",
    ...Array.from({ length: 100 }, (_, i) => `${2000 + 10 * i},${i === 40 ? 20 : 98}`),
  ].join("\n");
  await b.page.setInputFiles("#experimental", {
    name: "t.csv",
    mimeType: "text/csv",
    buffer: Buffer.from(csv),
  });
  await b.page.waitForFunction(() =>
    document.getElementById("experimental-state").textContent.startsWith("t.csv"),
  );
  assert.equal(
    await b.page.textContent("#experimental-state"),
    "t.csv (transmittance drawn as absorbance)",
  );
  // Not a spectrum: a message, the drawing and the list as they were.
  for (const [name, content, message] of [
    [
      "photo.png",
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13]),
      /^photo\.png: not a JCAMP-DX file or a two-column CSV \(it holds binary data\)$/,
    ],
    [
      "notes.txt",
      Buffer.from("hello\nworld\n"),
      /^notes\.txt: not a JCAMP-DX file or a two-column CSV: fewer than two rows/,
    ],
    [
      "bad.jdx",
      Buffer.from("##TITLE=x\n##XYDATA=(X++(Y..Y))\n1 2\n"),
      /^bad\.jdx: the label ##FIRSTX= is missing$/,
    ],
  ]) {
    await b.drop([[name, content]], "#spectrum");
    await b.page.waitForFunction(
      (n) => document.getElementById("spectrum-error").textContent.startsWith(n),
      name,
    );
    assert.match(await b.page.textContent("#spectrum-error"), message);
    assert.equal(
      await b.page.textContent("#experimental-state"),
      "t.csv (transmittance drawn as absorbance)",
    );
    assert.equal(await b.page.locator("#spectrum path.experimental").count(), 1);
    assert.equal(await b.page.locator("#spectrum path.curve").count(), 1);
  }
  assert.equal(await b.page.locator("li.file").count(), rowsBefore);
  await b.page.click("#experimental-remove");
  assert.equal(await b.page.locator("#spectrum path.experimental").count(), 0);
  fs.rmSync(jdxPath, { force: true });
});

test("the mode moving, with arrows, and its GIF and WebM exports", async () => {
  await b.page.locator('#modes tr[data-mode="3"]').click();
  // The mode moves: a later moment of the canvas differs (looked at for
  // up to three seconds, for a loaded machine's slow software renderer).
  await b.page.waitForTimeout(300);
  const one = await b.page.locator("#molecule canvas").screenshot();
  let moved = false;
  for (let k = 0; k < 15 && !moved; ++k) {
    await b.page.waitForTimeout(200);
    moved = !one.equals(await b.page.locator("#molecule canvas").screenshot());
  }
  assert.ok(moved, "the animated canvas did not change");

  // One back-and-forth loop of 3Dmol's 24 frames: 46 pictures, 60 ms
  // apart, looping for ever; with the speed doubled, 30 ms.
  const gif = async () => walkGif((await b.download(b.page.locator("#save-gif"))).bytes);
  const blue = (g) => {
    // The arrows' colour (#1f5fbf) in the palette, near enough.
    for (let i = 0; i < g.palette.length; i += 3)
      if (
        Math.abs(g.palette[i] - 31) +
          Math.abs(g.palette[i + 1] - 95) +
          Math.abs(g.palette[i + 2] - 191) <
        40
      )
        return true;
    return false;
  };
  const plain = await gif();
  assert.equal(plain.frames.length, 46);
  assert.equal(plain.loop, 0);
  assert.ok(plain.frames.every((f) => f.delay === 60 && f.w === plain.width));
  assert.equal(blue(plain), false);
  await b.page.check("#arrows");
  await b.page.locator("#speed").fill("2");
  await b.page.dispatchEvent("#speed", "change");
  const arrows = await gif();
  assert.equal(arrows.frames.length, 46);
  assert.ok(arrows.frames.every((f) => f.delay === 30));
  assert.ok(blue(arrows), "the arrows are drawn");
  const name = (await b.download(b.page.locator("#save-gif"))).name;
  assert.equal(name, "co2_mode4.gif");

  const webm = await b.download(b.page.locator("#save-webm"));
  assert.equal(webm.name, "co2_mode4.webm");
  const els = ebml(webm.bytes);
  assert.equal(els[0].id, 0x1a45dfa3);
  const docType = els.find((e) => e.id === 0x4282);
  assert.equal(webm.bytes.subarray(docType.start, docType.end).toString("latin1"), "webm");
  const blocks = els.filter((e) => e.id === 0xa3 || e.id === 0xa1).length;
  // About three seconds at 30 ms a frame: two loops of 46 frames on an idle
  // machine. The recorder takes frames in real time and drops some on a
  // busy one, so only a whole loop's worth is required.
  assert.ok(blocks >= 46 && blocks <= 46 * 2 + 1, `${blocks} frames`);
});

// With a program that has --thermo: the selected file's summary, read
// from its output, with the temperature and pressure asked for.
test("the thermochemistry of the selected file", async (t) => {
  if (!b.features.thermo) return t.skip("this build of the program has no --thermo");
  const row = b.entry("co2.molden");
  if (!(await row.locator("details.options").evaluate((d) => d.open)))
    await row.locator("details.options summary").click();
  await row.locator('[data-key="thermo"]').setChecked(true);
  await b.settled();
  for (const [key, value] of [
    ["temperature", "350"],
    ["pressure", "2"],
  ]) {
    await row.locator(`[data-key="${key}"]`).fill(value);
    await row.locator(`[data-key="${key}"]`).dispatchEvent("change");
    await b.settled();
  }
  await b.entry("co2.molden").locator(".name").click();
  const text = await b.page.textContent("#thermo-summary");
  assert.match(text, /Temperature350 K/);
  assert.match(text, /Pressure2 atm/);
  assert.match(text, /Zero-point correction/);
});

test("the page on a phone: no sideways scrolling, readable axes; on a large screen: its size used", async () => {
  for (const [viewport, check] of [
    [
      { width: 390, height: 844 },
      async (p) => {
        const [scroll, client] = await p.evaluate(() => [
          document.documentElement.scrollWidth,
          document.documentElement.clientWidth,
        ]);
        assert.ok(scroll <= client, `the page is ${scroll} px wide in ${client}`);
        const h = await p.$eval("#spectrum .tick-x", (t) => t.getBoundingClientRect().height);
        assert.ok(h >= 10, `tick labels ${h} px high`);
        // The mode table scrolls inside its own box.
        const box = await p.$eval("#modes", (t) => t.parentElement.getBoundingClientRect().right);
        assert.ok(box <= client);
      },
    ],
    [
      { width: 2560, height: 1440 },
      async (p) => {
        const m = await p.$eval("#molecule", (e) => e.getBoundingClientRect());
        assert.ok(m.width > 1400 && m.height > 800, `molecule ${m.width} x ${m.height}`);
        const s = await p.$eval("#spectrum svg", (e) => e.getBoundingClientRect());
        assert.ok(s.width > 2400 && s.height > 500, `spectrum ${s.width} x ${s.height}`);
      },
    ],
  ]) {
    const o = await openPage(viewport);
    try {
      await o.drop([
        ["co2.molden", input("examples/co2.molden")],
        ["openmolcas.molden", input("tests/inputs/openmolcas-rmass.molden")],
      ]);
      await o.settled();
      await o.page.waitForSelector("#spectrum .tick-x");
      await check(o.page);
      assert.deepEqual(o.attempted, []);
      assert.deepEqual(o.pageErrors, []);
    } finally {
      await o.close();
    }
  }
});

test("nothing was asked of the network and the page threw nothing", () => {
  assert.deepEqual(b.attempted, []);
  assert.deepEqual(b.pageErrors, []);
});
