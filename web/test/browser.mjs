// The page in headless Chromium for the tests, opened from file:// with
// every request that is not for a local file refused and counted, and the
// page's own errors counted: the tests end by finding both lists empty.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { FileState } from "../messages.js";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const build = path.resolve(process.env.QUOREL_WEB_BUILD || path.join(root, "build-web"));
export const cases = path.join(root, "tests/cases");
// A case's output file: its own (out/), or a shared one its outputs file
// names (tests/outputs).
export function golden(c, n) {
  const own = path.join(cases, c, "out", n);
  if (fs.existsSync(own)) return fs.readFileSync(own);
  for (const l of fs.readFileSync(path.join(cases, c, "outputs"), "utf8").split("\n")) {
    const [file, name] = l.split(" ");
    if ((name || file) === n) return fs.readFileSync(path.join(cases, "../outputs", file));
  }
  throw new Error(`case ${c} leaves no ${n}`);
}
export const input = (p) => path.join(root, p);
export const native = process.env.QUOREL_NATIVE || path.join(root, "build/quorel");
export const hasNative = !!process.env.QUOREL_NATIVE || fs.existsSync(native);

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

// A browser with the page open at this viewport. Returns the page, the
// lists of refused requests and page errors, helpers bound to the page,
// and close().
export async function openPage(viewport = { width: 1280, height: 1000 }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-chromium-"));
  const attempted = [];
  const pageErrors = [];
  const ctx = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QUOREL_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    acceptDownloads: true,
    args: chromiumArgs,
    viewport,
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
  const page = await ctx.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.goto(pathToFileURL(path.join(build, "quorel.html")).href);
  // The program is loaded and the switches show what it has.
  await page.waitForFunction(() => document.body.dataset.features);
  const features = JSON.parse(await page.evaluate(() => document.body.dataset.features));

  // Drops files on the page (or on an element of it) as a file manager
  // would, each under a name; the content a path or a Buffer. Each helper
  // takes another page of the same browser as its last argument.
  async function drop(files, on = "body", p = page) {
    const payload = files.map(([name, from]) => ({
      name,
      b64: (Buffer.isBuffer(from) ? from : fs.readFileSync(from)).toString("base64"),
    }));
    await p.evaluate(
      ([payload, on]) => {
        const dt = new DataTransfer();
        for (const f of payload)
          dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));
        const target = on === "body" ? document.body : document.querySelector(on);
        target.dispatchEvent(
          new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }),
        );
      },
      [payload, on],
    );
  }
  const exactly = (s) => new RegExp(`^${s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`);
  const entry = (label, p = page) =>
    p.locator("li.file", { has: p.locator(".name", { hasText: exactly(label) }) });
  const settled = (p = page) =>
    p.waitForFunction(
      (busy) =>
        [...document.querySelectorAll("li.file")].every((li) => !busy.includes(li.dataset.state)) &&
        !("drawing" in document.documentElement.dataset), // the selected file drawn, frame by frame
      [FileState.reading, FileState.converting],
      { timeout: 120000 },
    );
  async function download(locator, p = page) {
    const [dl] = await Promise.all([p.waitForEvent("download"), locator.click()]);
    return { name: dl.suggestedFilename(), bytes: fs.readFileSync(await dl.path()) };
  }
  async function expectDownload(label, outName, bytes, p = page) {
    const got = await download(entry(label, p).locator("a.download"), p);
    assert.equal(got.name, outName);
    if (!got.bytes.equals(bytes) && process.env.QUOREL_KEEP)
      fs.writeFileSync(path.join(process.env.QUOREL_KEEP, outName), got.bytes);
    assert.ok(got.bytes.equals(bytes), `${label}: the download differs from the expected bytes`);
  }
  // A page of its own in the same browser, its errors counted with the
  // main one's; prepare() runs in it before the page's own scripts.
  async function freshPage(prepare) {
    const p = await ctx.newPage();
    p.on("pageerror", (e) => pageErrors.push(e.message));
    if (prepare) await p.addInitScript(prepare);
    await p.goto(pathToFileURL(path.join(build, "quorel.html")).href);
    return p;
  }
  async function close() {
    await ctx.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return {
    page,
    ctx,
    features,
    attempted,
    pageErrors,
    drop,
    entry,
    settled,
    download,
    expectDownload,
    freshPage,
    close,
  };
}
