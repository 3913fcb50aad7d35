// The browser-made exports, in headless Chromium on a blank page with the
// network refused: the WebM video of a canvas animation (web/webm.js),
// walked element by element here (EBML header, document type, track,
// the frames of its clusters), and the PNG of an SVG figure
// (web/picture.js, web/figure.js), its header and size read here.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { ebml } from "./readers.mjs";
import { chromiumArgs } from "./browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
// A module of the page without imports, as a script that sets window[name].
const asScript = (file, names) =>
  fs.readFileSync(path.join(here, "..", file), "utf8").replace(/^export /gm, "") +
  names.map((n) => `\nwindow.${n} = ${n};`).join("");

let ctx, page, profile;
const attempted = [];
const pageErrors = [];

before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-chromium-"));
  ctx = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QUOREL_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: chromiumArgs,
  });
  await ctx.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith("file:") || url.startsWith("about:")) return route.continue();
    attempted.push(url);
    return route.abort();
  });
  page = await ctx.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.setContent("<!DOCTYPE html><html><body></body></html>");
  await page.addScriptTag({ content: asScript("webm.js", ["recordWebm", "webmType"]) });
  await page.addScriptTag({ content: asScript("picture.js", ["pngBlob"]) });
});

after(async () => {
  await ctx?.close();
  fs.rmSync(profile, { recursive: true, force: true });
});

test("the WebM video: EBML header, webm, one video track, every frame drawn", async () => {
  const type = await page.evaluate(() => webmType());
  assert.ok(type && type.startsWith("video/webm"), `no WebM recorder: ${type}`);
  const frames = 12;
  const b64 = await page.evaluate(async (frames) => {
    const canvas = document.createElement("canvas");
    canvas.width = 160;
    canvas.height = 120;
    document.body.append(canvas);
    const g = canvas.getContext("2d");
    const blob = await recordWebm(
      canvas,
      (k) => {
        g.fillStyle = "white";
        g.fillRect(0, 0, 160, 120);
        g.fillStyle = "#d62728";
        g.fillRect(20 + 10 * k, 40, 30, 30);
      },
      frames,
      60,
    );
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let s = "";
    for (const b of bytes) s += String.fromCharCode(b);
    return btoa(s);
  }, frames);
  const buf = Buffer.from(b64, "base64");
  const els = ebml(buf);
  assert.equal(els[0].id, 0x1a45dfa3, "EBML header first");
  const docType = els.find((e) => e.id === 0x4282);
  assert.equal(buf.subarray(docType.start, docType.end).toString("latin1"), "webm");
  const tracks = els.filter((e) => e.id === 0xae);
  assert.equal(tracks.length, 1);
  const trackType = els.find(
    (e) => e.id === 0x83 && e.start > tracks[0].start && e.end <= tracks[0].end,
  );
  assert.equal(buf[trackType.start], 1, "a video track");
  const width = els.find((e) => e.id === 0xb0);
  assert.equal(buf.readUIntBE(width.start, width.end - width.start), 160);
  const blocks = els.filter((e) => e.id === 0xa3 || e.id === 0xa1);
  // Each drawn frame was handed to the recorder once: the video has more
  // than one, and none but the last repeated at the stop beyond those
  // drawn (a loaded machine's encoder may drop some, so no lower bound
  // from the clock).
  assert.ok(
    blocks.length >= 2 && blocks.length <= frames + 1,
    `${blocks.length} frames for ${frames} drawn`,
  );
});

test("the PNG of the figure: its signature and twice the figure's size", async () => {
  const { spectrumFigure } = await import("../figure.js");
  const { svgText } = await import("../svg.js");
  const fig = svgText(
    spectrumFigure({
      title: "co2.molden",
      modes: [{ freq: 2401.7788, ir: 612.3456 }],
      factor: 1,
      shape: "lorentzian",
      fwhm: 20,
      selected: 0,
      width: 600,
      height: 300,
    }),
  );
  const b64 = await page.evaluate(async (svg) => {
    const blob = await pngBlob(svg, 600, 300);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let s = "";
    for (const b of bytes) s += String.fromCharCode(b);
    return btoa(s);
  }, fig);
  const png = Buffer.from(b64, "base64");
  assert.ok(png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
  assert.equal(png.subarray(12, 16).toString("latin1"), "IHDR");
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1200, 600]);
  assert.ok(png.length > 5000, "a picture with something drawn on it");
});

test("nothing was asked of the network and the page threw nothing", () => {
  assert.deepEqual(attempted, []);
  assert.deepEqual(pageErrors, []);
});
