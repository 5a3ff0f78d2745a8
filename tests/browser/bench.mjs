// The browser's figure for the heaviest playing scene: serves the built site, opens the game's
// ?bench page in Debian's Chromium (headless, WebGL through SwiftShader) at 768 x 1024 CSS
// pixels, one device pixel each (the drawing buffer is the game's design size, as natively),
// waits for the page's result and prints it: mean and p99 frame time (update + draw
// submission, as the Director measures it) and draw calls. With --runs K each run is a fresh
// page and the medians are printed last.
//   node tests/browser/bench.mjs [build/web] [--frames N] [--runs K] [--timeout SECONDS]
import { fail, launch, serve } from "./harness.mjs";
import path from "node:path";

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const v = Number(args[i + 1]);
  args.splice(i, 2);
  if (!(v > 0)) {
    console.error(`${name} takes a number above 0`);
    process.exit(2);
  }
  return v;
}
const frames = Math.round(option("--frames", 600));
const runs = Math.round(option("--runs", 1));
const timeoutSeconds = option("--timeout", 300);
const root = path.resolve(args[0] || "build/web");

const median = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// One run in a page of its own: the result the page published, and the WebGL version it drew
// with.
async function run(browser, site) {
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 },
                                             deviceScaleFactor: 1 });
  const page = await context.newPage();
  const errors = [];
  let webgl = "?";
  let crashed;
  const crash = new Promise((resolve, reject) => { crashed = reject; });
  page.on("console", (m) => {
    const found = /WebGL (\d) context/.exec(m.text());
    if (found) webgl = found[1];
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => {
    errors.push("pageerror: " + e.message);
    crashed(new Error("the ?bench page stopped: " + e.message));
  });
  try {
    await page.goto(`${site.url}?bench=${frames}&verbose`);
    const done = page.waitForFunction(() => window.bwBench !== undefined, null,
                                      { timeout: timeoutSeconds * 1000, polling: 250 })
      .catch(async () => {
        const drawn = await page.evaluate(() => (window.bwFrames ? window.bwFrames() : 0)).catch(() => 0);
        throw new Error(`the ?bench page gave no result within ${timeoutSeconds} s ` +
                        `(${drawn} of its ${frames + 181} frames drawn: 1 to start, 180 of warm-up, ` +
                        `${frames} measured)` +
                        (errors.length ? "; page errors: " + errors.join(" | ") : ""));
      });
    await Promise.race([done, crash]);
    const result = await page.evaluate(() => window.bwBench);
    if (result.error) throw new Error(`the ?bench page failed: ${result.error}`);
    if (errors.length) throw new Error("the ?bench page logged errors: " + errors.join(" | "));
    return { ...result, webgl };
  } finally {
    await context.close();
  }
}

const site = await serve(root, "index.html");
const browser = await launch();
try {
  console.log(`browser: Chromium ${browser.version()}, headless, WebGL through SwiftShader; ` +
              `${frames} measured frames after the warm-up, ${runs} run${runs > 1 ? "s" : ""}`);
  const results = [];
  for (let i = 0; i < runs; ++i) {
    const r = await run(browser, site);
    results.push(r);
    console.log(`bench: heaviest mean_ms=${r.mean_ms.toFixed(3)} p99_ms=${r.p99_ms.toFixed(3)} ` +
                `draw_calls=${r.draw_calls.toFixed(1)} max_draw_calls=${r.max_draw_calls} ` +
                `elements=${r.elements.toFixed(1)} projectiles=${r.projectiles.toFixed(1)} ` +
                `interval_ms=${r.interval_ms.toFixed(3)} frames=${r.frames} webgl=${r.webgl}`);
  }
  if (runs > 1) {
    const m = (k) => median(results.map((r) => r[k]));
    console.log(`median of ${runs}: heaviest mean_ms=${m("mean_ms").toFixed(3)} ` +
                `p99_ms=${m("p99_ms").toFixed(3)} draw_calls=${m("draw_calls").toFixed(1)} ` +
                `interval_ms=${m("interval_ms").toFixed(3)}`);
  }
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  site.server.close();
}
