// The browser build draws the menu as its golden picture has it (tests/golden/images/menu.png):
// the game at ?seed=7 on a 384 x 512 page at one device pixel to the CSS pixel, the canvas read
// a second after the menu appears and compared by the golden measure, so a difference of the
// browser host (its canvas, WebGL, the page around it) shows. Drawn twice: on WebGL 2, as
// browsers give it, and on the WebGL 1 a browser without it gives (?webgl1).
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
  for (const webgl of [2, 1]) {
    const context = await browser.newContext({ viewport: { width: 384, height: 512 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    const log = [];
    page.on("console", (m) => log.push(m.text()));
    await page.goto(site.url + "?seed=7&verbose" + (webgl === 1 ? "&webgl1" : ""));
    await page.waitForFunction(() => window.bwGame && window.bwGame.state().scene === 1, null, { timeout: 60000 });
    await page.waitForTimeout(1000);
    if (!log.some((line) => line.includes(`WebGL ${webgl} context`)))
      fail(`the page did not draw on WebGL ${webgl}: ${log.filter((l) => l.includes("WebGL")).join(" | ")}`);
    // A shader of the renderer's that does not build is logged and its drawing left to another.
    for (const line of log.filter((l) => l.includes(">>> GLES2"))) fail(`WebGL ${webgl}: ${line}`);
    const shot = path.join(out, `golden-menu-webgl${webgl}.png`);
    await page.locator("#canvas").screenshot({ path: shot });
    try {
      const diff = path.join(out, `golden-menu-webgl${webgl}-diff.png`);
      console.log(`WebGL ${webgl}: ` + execFileSync(compare, [golden, shot, diff]).toString().trim());
    } catch (e) {
      fail(`the browser's menu on WebGL ${webgl} does not look as its golden picture: ${e.stdout}`);
    }
    await context.close();
  }
} finally {
  await browser.close();
  site.server.close();
}
