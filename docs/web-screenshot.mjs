// Takes docs/web-page.png, the README's picture of the web page: the page
// built in build-web (or QUOREL_WEB_BUILD) in headless Chromium, with the
// example, a file that warns about its [INT] unit and a file that fails;
// the water file's bending mode selected.
//   node docs/web-screenshot.mjs
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import { FileState } from "../web/messages.js";
import { chromiumArgs } from "../web/test/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(path.join(root, "web/package.json"))("playwright-core");
const page = path.resolve(
  process.env.QUOREL_WEB_BUILD || path.join(root, "build-web"),
  "quorel.html",
);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorel-shot-"));
const ctx = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.QUOREL_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: chromiumArgs,
  viewport: { width: 1200, height: 1000 },
});
await ctx.route("**/*", (r) => (r.request().url().startsWith("file:") ? r.continue() : r.abort()));
const p = await ctx.newPage();
await p.goto(pathToFileURL(page).href);
const file = (name, from) => ({
  name,
  mimeType: "text/plain",
  buffer: fs.readFileSync(path.join(root, from)),
});
await p.setInputFiles("#choose", [
  file("co2.molden", "examples/co2.molden"),
  file("water.molden", "tests/inputs/water-kmmol.molden"),
  file("broken.molden", "tests/cases/missing_atoms/x.molden"),
]);
await p.waitForFunction(
  (busy) =>
    [...document.querySelectorAll("li.file")].length === 3 &&
    [...document.querySelectorAll("li.file")].every((li) => !busy.includes(li.dataset.state)),
  [FileState.reading, FileState.converting],
);
await p.locator("li.file .name", { hasText: "water.molden" }).click();
await p.locator('#modes tr[data-mode="0"]').click();
await p.waitForTimeout(900);
await p.screenshot({ path: path.join(root, "docs/web-page.png"), fullPage: true });
await ctx.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log("wrote docs/web-page.png");
