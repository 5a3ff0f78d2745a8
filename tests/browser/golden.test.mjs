// The browser build draws the menu as its golden picture has it (tests/golden/images/menu.png):
// the game at ?seed=7 on a 384 x 512 page at one device pixel to the CSS pixel, the canvas read
// a second after the menu appears and compared by the golden measure, so a difference of the
// browser host (its canvas, WebGL, the page around it) shows.
//   node tests/browser/golden.test.mjs BUILD_WEB GOLDEN_COMPARE
import { fail, launch, serve } from "./harness.mjs";
import { execFileSync } from "node:child_process";
import path from "node:path";
import fs from "node:fs";
import { fileURLToPath } from "node:url";

const root = path.resolve(process.argv[2] || "build/web");
const compare = path.resolve(process.argv[3] || "build/release/tests/golden_compare");
const golden = path.join(path.dirname(fileURLToPath(import.meta.url)), "../golden/images/menu.png");
const out = path.join(path.dirname(root), "web-test");
if (!fs.existsSync(compare)) {
  console.error(`no ${compare}: build the release preset first (make build)`);
  process.exit(1);
}
const site = await serve(root, "index.html");
const browser = await launch();
try {
  fs.mkdirSync(out, { recursive: true });
  const context = await browser.newContext({ viewport: { width: 384, height: 512 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  await page.goto(site.url + "?seed=7");
  await page.waitForFunction(() => window.bwGame && window.bwGame.state().scene === 1, null, { timeout: 60000 });
  await page.waitForTimeout(1000);
  const shot = path.join(out, "golden-menu.png");
  await page.locator("#canvas").screenshot({ path: shot });
  try {
    console.log(execFileSync(compare, [golden, shot, path.join(out, "golden-menu-diff.png")]).toString().trim());
  } catch (e) {
    fail(`the browser's menu does not look as its golden picture: ${e.stdout}`);
  }
} finally {
  await browser.close();
  site.server.close();
}
