// The page in headless Chromium, opened from file:// with every network
// request refused: dropped and chosen files (and folders) give the bytes
// of the golden cases and of the native program for the same options;
// each file keeps its own options, which its row shows and changes; the
// switches set the options of the files dropped next, or of all; files
// of one name are told apart on their rows and in their downloads; one
// zip holds every output; a failed file shows the program's report, a
// warning its one-click fix, a field that is not a value its message.
//   node --test web/test/page.test.mjs   (QUOREL_WEB_BUILD: the build folder)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openPage, cases, golden, input, native, hasNative } from "./browser.mjs";
import { unzip } from "./readers.mjs";

let b; // the browser and its helpers
before(async () => (b = await openPage()));
after(() => b?.close());

// The native program's output for these arguments on a copy of a file.
function nativeOutput(file, args, name = path.basename(file)) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-native-"));
  try {
    fs.copyFileSync(file, path.join(dir, name));
    const r = spawnSync(path.resolve(native), [...args, name], { cwd: dir });
    assert.equal(r.status, 0, `native ${args.join(" ")}: ${r.stderr}`);
    return fs.readFileSync(path.join(dir, name.replace(/\.[^.]*$/, "") + "_fake.out"));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A field of a row's options (its form opened first), or of the switches.
async function setOption(where, key, value) {
  const scope = where === "top" ? b.page.locator("#switches") : b.entry(where);
  if (where !== "top") {
    const details = scope.locator("details.options");
    if (!(await details.evaluate((d) => d.open))) await details.locator("summary").click();
  }
  const field = scope.locator(`[data-key="${key}"]`);
  if (typeof value === "boolean") await field.setChecked(value);
  else if ((await field.evaluate((e) => e.tagName)) === "SELECT") await field.selectOption(value);
  else {
    await field.fill(String(value));
    await field.dispatchEvent("change");
  }
}
const summaryOf = (label) => b.entry(label).locator(".options-summary").textContent();

test("dropped and chosen files give the golden bytes", async () => {
  await b.drop([["co2.molden", input("examples/co2.molden")]]);
  await b.page.setInputFiles("#choose", input("tests/cases/cell_one_atom/c.molden"));
  await b.settled();
  await b.expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"));
  await b.expectDownload("c.molden", "c_fake.out", golden("cell_one_atom", "c_fake.out"));
  // The timings the benchmark reads: the program loaded, and the first
  // file's flow from the drop to its first picture, of which the worker's
  // answer and the run itself are parts.
  await b.page.waitForFunction(() => window.quorelTiming?.flow);
  const timing = await b.page.evaluate(() => window.quorelTiming);
  assert.ok(timing.readyMs > 0, "readyMs");
  const { totalMs, resultMs, convertMs, memoryBytes } = timing.flow;
  assert.ok(
    totalMs >= resultMs && resultMs >= convertMs && convertMs >= 0,
    JSON.stringify(timing.flow),
  );
  assert.ok(memoryBytes > 0);
});

test("a bad file shows the program's report, an empty one too", async () => {
  await b.drop([
    ["x.molden", input("tests/cases/missing_atoms/x.molden")],
    ["empty.molden", Buffer.alloc(0)],
  ]);
  await b.settled();
  const report = await b.entry("x.molden").locator("pre.report").textContent();
  const want = fs.readFileSync(path.join(cases, "missing_atoms/expected.stderr"), "utf8");
  assert.equal(report.replace(/\r\n/g, "\n"), want.replace(/\r\n/g, "\n"));
  assert.equal(await b.entry("x.molden").locator("a.download").count(), 0);
  assert.match(
    await b.entry("empty.molden").locator("pre.report").textContent(),
    /empty\.molden: the file is empty/,
  );
  assert.equal(await b.entry("empty.molden").locator("a.download").count(), 0);
  for (const label of ["x.molden", "empty.molden"])
    await b.entry(label).locator("button.remove").click();
});

test("files without atoms, without modes, or a cell alone are shown", async () => {
  for (const [name, from, modes] of [
    ["n.molden", "no_atoms/n.molden", 2],
    ["z.molden", "no_modes/z.molden", 0],
    ["empty-cell.molden", "no_atoms_with_cell/c.molden", 0],
  ]) {
    await b.drop([[name, input(`tests/cases/${from}`)]]);
    await b.settled();
    await b.entry(name).locator(".name").click();
    // The table is set up in a frame of its own; a small one is whole.
    await b.page.waitForFunction(
      (n) => document.querySelector("#modes tbody").dataset.rows === String(n),
      modes,
    );
    assert.equal(await b.page.locator("#modes tbody tr").count(), modes);
    await b.entry(name).locator("button.remove").click();
  }
});

test("the switches set the next files' options; a row's own options convert that file alone", async () => {
  // co2.molden is shown with its fourth mode.
  await b.entry("co2.molden").locator(".name").click();
  await b.page.locator('#modes tr[data-mode="3"]').click();
  const plain = b.features.intAuto ? "plain layout, [INT] auto" : "plain layout, [INT] au";
  assert.equal(await summaryOf("co2.molden"), plain);

  // A switch changes no file already there.
  await setOption("top", "compat", true);
  assert.equal(await b.page.locator('li.file[data-state="converting"]').count(), 0);
  assert.equal(await summaryOf("co2.molden"), plain);
  await b.expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"));
  // A file dropped next takes it (compat_cell's own cell file).
  await b.drop([["cell.molden", input("tests/cases/compat_cell/c.molden")]]);
  await b.settled();
  await b.expectDownload("cell.molden", "cell_fake.out", golden("compat_cell", "c_fake.out"));
  assert.match(await summaryOf("cell.molden"), /^compat layout/);

  // One row's options: that file alone is converted, the selection stays
  // (the drop showed the new file: co2.molden and its fourth mode again).
  await b.entry("co2.molden").locator(".name").click();
  await b.page.locator('#modes tr[data-mode="3"]').click();
  await setOption("co2.molden", "intUnit", "km/mol");
  await b.settled();
  await b.expectDownload("co2.molden", "co2_fake.out", golden("int_unit_km_mol", "co2_fake.out"));
  assert.match(await summaryOf("co2.molden"), /^plain layout, \[INT\] km\/mol$/);
  await b.expectDownload("c.molden", "c_fake.out", golden("cell_one_atom", "c_fake.out"));
  await b.expectDownload("cell.molden", "cell_fake.out", golden("compat_cell", "c_fake.out"));
  assert.equal(await b.page.textContent("#title"), "co2.molden");
  assert.equal(await b.page.getAttribute("#modes tr.selected", "data-mode"), "3");
  assert.equal(await b.page.locator("li.file.selected .name").textContent(), "co2.molden");
  // The row's account names the command line.
  assert.equal(
    await b.entry("co2.molden").locator(".options-summary").getAttribute("title"),
    "quorel --int-unit=km/mol -- co2.molden",
  );

  // "Apply to all": every file with other options is converted with the switches'.
  await b.page.click("#apply-all");
  await b.settled();
  await b.expectDownload("co2.molden", "co2_fake.out", golden("compat_example", "co2_fake.out"));
  for (const label of ["co2.molden", "c.molden", "cell.molden"])
    assert.match(await summaryOf(label), /^compat layout/);
  await setOption("top", "compat", false);
  await b.page.click("#apply-all");
  await b.settled();
  await b.expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"));
  await b.entry("cell.molden").locator("button.remove").click();
});

// Each option of a row as the native program writes it with the same
// option on its command line (CI names it in QUOREL_NATIVE).
test(
  "every option of a row gives the native program's bytes",
  { skip: !hasNative && "no native build (QUOREL_NATIVE)" },
  async () => {
    const file = input("examples/co2.molden");
    const steps = [
      // [field, value, the native arguments for the row's options after it]
      ["compat", true, ["--compat"]],
      ["charge", -1, ["--compat", "--charge=-1"]],
      ["multiplicity", 2, ["--compat", "--charge=-1", "--multiplicity=2"]],
      ["hpmodes", true, ["--compat", "--charge=-1", "--multiplicity=2", "--hpmodes"]],
      [
        "intUnit",
        "km/mol",
        ["--compat", "--charge=-1", "--multiplicity=2", "--hpmodes", "--int-unit=km/mol"],
      ],
      ["compat", false, ["--hpmodes", "--int-unit=km/mol"]],
      ["intUnit", "au", ["--hpmodes", "--int-unit=au"]],
      ["hpmodes", false, ["--int-unit=au"]],
    ];
    if (b.features.thermo) {
      const au = ["--int-unit=au"];
      steps.push(
        ["thermo", true, [...au, "--thermo"]],
        ["temperature", 350, [...au, "--thermo", "--temperature=350"]],
        ["pressure", 2, [...au, "--thermo", "--temperature=350", "--pressure=2"]],
      );
      if (b.features.symmetry)
        steps.push([
          "symmetryNumber",
          1,
          [...au, "--thermo", "--temperature=350", "--pressure=2", "--symmetry-number=1"],
        ]);
      steps.push(["thermo", false, au]);
    }
    if (b.features.energy)
      steps.push(
        ["energy", -188.5, ["--int-unit=au", "--energy=-188.5"]],
        ["energy", "", ["--int-unit=au"]],
      );
    if (b.features.intAuto) steps.push(["intUnit", "auto", ["--int-unit=auto"]]);
    for (const [key, value, args] of steps) {
      await setOption("co2.molden", key, value);
      await b.settled();
      await b.expectDownload("co2.molden", "co2_fake.out", nativeOutput(file, args, "co2.molden"));
    }
  },
);

test("a field that is not a value of its option says so and converts nothing", async () => {
  await setOption("co2.molden", "compat", true);
  await b.settled();
  const before = (await b.download(b.entry("co2.molden").locator("a.download"))).bytes;
  await setOption("co2.molden", "charge", "1.5");
  const row = b.entry("co2.molden");
  assert.equal(
    await row.locator(".option-charge .field-error").textContent(),
    'Charge: "1.5" is not a whole number',
  );
  assert.equal(await row.getAttribute("data-state"), "written");
  assert.ok((await b.download(row.locator("a.download"))).bytes.equals(before));
  if (b.features.thermo) {
    await setOption("top", "thermo", true);
    await setOption("top", "temperature", "warm");
    assert.equal(
      await b.page.locator("#switches .option-temperature .field-error").textContent(),
      'Temperature (K): "warm" is not a number',
    );
    await setOption("top", "temperature", "298.15");
    await setOption("top", "thermo", false);
  }
  await setOption("co2.molden", "charge", "0");
  await setOption("co2.molden", "compat", false);
  await b.settled();
  assert.equal(await row.locator(".option-charge .field-error").textContent(), "");
  await b.expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"));
});

test("the note of an assumed unit offers the conversion in km/mol", async () => {
  await b.drop([["assumed.molden", input("examples/co2.molden")]]);
  await b.settled();
  const note = await b.entry("assumed.molden").locator("pre.warning").textContent();
  const want = fs
    .readFileSync(path.join(cases, "co2_example/expected.stderr"), "utf8")
    .replace("co2.molden", "assumed.molden");
  assert.equal(note.replace(/\r\n/g, "\n"), want.replace(/\r\n/g, "\n"));
  await b.entry("assumed.molden").locator("button.km").click();
  await b.settled();
  await b.expectDownload(
    "assumed.molden",
    "assumed_fake.out",
    golden("int_unit_km_mol", "co2_fake.out"),
  );
  assert.equal(await b.entry("assumed.molden").locator("pre.warning").count(), 0);
  assert.match(await summaryOf("assumed.molden"), /\[INT\] km\/mol/);
  await b.entry("assumed.molden").locator("button.remove").click();
});

test("files of one name: told apart on their rows, distinct downloads, one zip of all", async () => {
  // Two dropped files of one name (as every CP2K run names its file): numbered.
  const water = input("tests/inputs/water-kmmol.molden");
  await b.drop([
    ["w-VIBRATIONS-1.mol", input("examples/co2.molden")],
    ["w-VIBRATIONS-1.mol", water],
  ]);
  await b.settled();
  await b.expectDownload(
    "w-VIBRATIONS-1.mol (1)",
    "w-VIBRATIONS-1 (1)_fake.out",
    golden("co2_example", "co2_fake.out"),
  );
  const second = hasNative ? nativeOutput(water, [], "w-VIBRATIONS-1.mol") : null;
  if (second)
    await b.expectDownload("w-VIBRATIONS-1.mol (2)", "w-VIBRATIONS-1 (2)_fake.out", second);

  // A chosen folder gives the paths: the folders tell them apart.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-folder-"));
  for (const run of ["run1", "run2"]) {
    fs.mkdirSync(path.join(dir, "calc", run), { recursive: true });
    fs.copyFileSync(input("examples/co2.molden"), path.join(dir, "calc", run, "x.mol"));
  }
  await b.page.setInputFiles("#choose-folder", path.join(dir, "calc"));
  await b.settled();
  for (const run of ["run1", "run2"])
    await b.expectDownload(
      `${run}/x.mol`,
      `${run}_x_fake.out`,
      golden("co2_example", "co2_fake.out"),
    );
  fs.rmSync(dir, { recursive: true, force: true });

  // Download all: every written output under its download's name.
  const rows = await b.page.$$eval("li.file a.download", (as) =>
    as.map((a) => a.getAttribute("download")),
  );
  assert.equal(new Set(rows).size, rows.length, "distinct download names");
  const zip = await b.download(b.page.locator("#download-all"));
  assert.equal(zip.name, "quorel-outputs.zip");
  const got = unzip(zip.bytes);
  assert.deepEqual(
    got.map((e) => e.name),
    rows,
  );
  for (const e of got) {
    const one = await b.download(b.page.locator(`li.file a.download[download="${e.name}"]`));
    assert.ok(e.data.equals(one.bytes), `${e.name} in the zip`);
  }
  // Left alone, a file has its own name back.
  await b.entry("w-VIBRATIONS-1.mol (1)").locator("button.remove").click();
  await b.entry("run1/x.mol").locator("button.remove").click();
  assert.equal(await b.entry("w-VIBRATIONS-1.mol").count(), 1);
  assert.equal(await b.entry("x.mol").count(), 1);
  assert.equal(await b.entry("x.mol").locator("a.download").getAttribute("download"), "x_fake.out");
  for (const label of ["w-VIBRATIONS-1.mol", "x.mol"])
    await b.entry(label).locator("button.remove").click();
});

test("a thousand files at once: a row each, all converted, the first shown", async () => {
  const co2 = fs.readFileSync(input("examples/co2.molden"));
  const before = await b.page.locator("li.file").count();
  await b.page.evaluate((b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    for (let i = 0; i < 1000; ++i)
      dt.items.add(new File([bytes], `m${String(i).padStart(4, "0")}.molden`));
    document.body.dispatchEvent(
      new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }),
    );
  }, co2.toString("base64"));
  await b.page.waitForFunction(
    (n) => document.querySelectorAll("li.file").length === n,
    before + 1000,
  );
  await b.settled();
  assert.equal(await b.page.locator('li.file[data-state="written"]').count(), before + 1000);
  assert.equal(await b.page.textContent("#title"), "m0000.molden");
  await b.expectDownload("m0999.molden", "m0999_fake.out", golden("co2_example", "co2_fake.out"));
  // Removed again, one by one, as a user would.
  await b.page.evaluate(() => {
    for (const li of [...document.querySelectorAll("li.file")])
      if (/^m\d{4}\.molden$/.test(li.querySelector(".name").textContent))
        li.querySelector("button.remove").click();
  });
  assert.equal(await b.page.locator("li.file").count(), before);
});

test("a removed file leaves the list, and the selection moves to another", async () => {
  await b.drop([["gone.molden", input("examples/co2.molden")]]);
  await b.settled();
  await b.entry("gone.molden").locator(".name").click();
  assert.equal(await b.page.textContent("#title"), "gone.molden");
  const count = await b.page.locator("li.file").count();
  await b.entry("gone.molden").locator("button.remove").click();
  assert.equal(await b.entry("gone.molden").count(), 0);
  assert.equal(await b.page.locator("li.file").count(), count - 1);
  assert.equal(await b.page.locator("li.file.selected").count(), 1);
  const shown = await b.page.textContent("#title");
  assert.equal(await b.page.locator("li.file.selected .name").textContent(), shown);
});

test("without WebGL the molecule is not drawn, and everything else works", async () => {
  const p = await b.freshPage(() => {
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
    await b.drop([["co2.molden", input("examples/co2.molden")]], "body", p);
    await b.settled(p);
    await b.expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"), p);
    // The spectrum and the table are drawn in the frames that follow.
    await p.waitForFunction(
      () =>
        document.querySelector("#modes tbody").dataset.rows === "4" &&
        document.querySelector("#spectrum path.bars")?.getAttribute("d").split("M").length === 5,
    );
    // The animation's exports say why they cannot be made.
    await p.click("#save-gif");
    await p.waitForFunction(() => document.getElementById("export-error").textContent);
    assert.match(await p.textContent("#export-error"), /no WebGL/);
  } finally {
    await p.close();
  }
});

test("a file given before the program is loaded takes the program's own defaults", async () => {
  // The worker's "loaded" answer held back for a second and a half.
  const p = await b.freshPage(() => {
    const Real = self.Worker;
    self.Worker = class extends Real {
      set onmessage(handler) {
        super.onmessage = (e) =>
          e.data && e.data.kind === "ready" ? setTimeout(() => handler(e), 1500) : handler(e);
      }
    };
  });
  try {
    await b.drop([["early.molden", input("examples/co2.molden")]], "body", p);
    assert.equal(await p.locator("li.file").count(), 1, "the row is there at once");
    await p.waitForFunction(() => document.body.dataset.features);
    await b.settled(p);
    const features = JSON.parse(await p.evaluate(() => document.body.dataset.features));
    const unit = features.intAuto ? "auto" : "au";
    assert.equal(
      await b.entry("early.molden", p).locator(".options-summary").textContent(),
      `plain layout, [INT] ${unit}`,
    );
    await b.expectDownload(
      "early.molden",
      "early_fake.out",
      golden("co2_example", "co2_fake.out"),
      p,
    );
  } finally {
    await p.close();
  }
});

test("a file the page fails to draw says so, and its download is whole", async () => {
  const p = await b.freshPage();
  try {
    await p.evaluate(() => {
      $3Dmol.GLViewer.prototype.addModel = () => {
        throw new RangeError("Array buffer allocation failed");
      };
    });
    await b.drop([["co2.molden", input("examples/co2.molden")]], "body", p);
    await b.settled(p);
    // The drawing, a frame after the answer, fails.
    await b.entry("co2.molden", p).locator(".state", { hasText: "not shown" }).waitFor();
    assert.equal(await b.entry("co2.molden", p).locator(".state").textContent(), "not shown");
    const why = /^The page cannot show this file \(Array buffer allocation failed\); its download/;
    assert.match(await b.entry("co2.molden", p).locator("p.unshown").textContent(), why);
    assert.match(await p.textContent("#note"), why);
    assert.equal(await p.locator("#modes tbody tr").count(), 0);
    assert.equal(await p.locator("#modes tbody[data-rows]").count(), 0);
    await b.expectDownload("co2.molden", "co2_fake.out", golden("co2_example", "co2_fake.out"), p);
  } finally {
    await p.close();
  }
});

test("a file whose name is empty or blank is refused with the reason", async () => {
  for (const name of ["", "   "]) {
    await b.drop([[name, input("examples/co2.molden")]]);
    await b.settled();
    const item = b.page.locator("li.file").last();
    assert.equal(await item.locator(".name").textContent(), name);
    assert.match(await item.locator("pre.report").textContent(), /name is empty or only blanks/);
    assert.equal(await item.locator("a.download").count(), 0);
    await item.locator("button.remove").click();
  }
});

test("the content policy runs only the page's own scripts, and allows no form or base", async () => {
  const policy = await b.page.getAttribute('meta[http-equiv="Content-Security-Policy"]', "content");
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
  const p = await b.freshPage();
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
      // The reports come as events, later when the page is busy.
      for (let waited = 0; refused.length < 3 && waited < 5000; waited += 50)
        await new Promise((r) => setTimeout(r, 50));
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
  assert.deepEqual(b.attempted, []);
  assert.deepEqual(b.pageErrors, []);
});
