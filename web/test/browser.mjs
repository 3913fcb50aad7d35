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
export const golden = (c, n) => fs.readFileSync(path.join(cases, c, "out", n));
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

  // Drops files on the page (or on an element) as a file manager would,
  // each under a name; the content a path or a Buffer.
  async function drop(files, on = "body") {
    const payload = files.map(([name, p]) => ({
      name,
      b64: (Buffer.isBuffer(p) ? p : fs.readFileSync(p)).toString("base64"),
    }));
    await page.evaluate(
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
  const entry = (label) =>
    page.locator("li.file", { has: page.locator(".name", { hasText: exactly(label) }) });
  const settled = () =>
    page.waitForFunction(
      (busy) =>
        [...document.querySelectorAll("li.file")].every((li) => !busy.includes(li.dataset.state)),
      [FileState.reading, FileState.converting],
      { timeout: 120000 },
    );
  async function download(locator) {
    const [dl] = await Promise.all([page.waitForEvent("download"), locator.click()]);
    return { name: dl.suggestedFilename(), bytes: fs.readFileSync(await dl.path()) };
  }
  async function expectDownload(label, outName, bytes) {
    const got = await download(entry(label).locator("a.download"));
    assert.equal(got.name, outName);
    if (!got.bytes.equals(bytes) && process.env.QUOREL_KEEP)
      fs.writeFileSync(path.join(process.env.QUOREL_KEEP, outName), got.bytes);
    assert.ok(got.bytes.equals(bytes), `${label}: the download differs from the expected bytes`);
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
    close,
  };
}
