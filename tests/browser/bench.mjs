// The browser's figure for the heaviest playing scene: serves the built site, opens the game's
// ?bench page in Debian's Chromium (headless, WebGL through SwiftShader) at 768 x 1024 CSS
// pixels, one device pixel each (the drawing buffer is the game's design size, as natively),
// waits for the page's result and prints it: mean and p99 frame time (update + draw
// submission, as the Director measures it) and draw calls. Beside it, the same scene natively:
// bench_game's Heaviest (the null renderer on the headless host) over the same frames, the same
// warm-up before them and the same measure, and the ratio of the two. With --runs K the two
// take turns, each browser run a fresh page, and the medians are printed last.
//   node tests/browser/bench.mjs [build/web] [--frames N] [--runs K] [--timeout SECONDS]
//                                [--native build/bin/bench_game]
import { fail, launch, serve } from "./harness.mjs";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const args = process.argv.slice(2);
function textOption(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const v = args[i + 1];
  args.splice(i, 2);
  return v;
}
const native = path.resolve(textOption("--native", "build/bin/bench_game"));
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
// A software GPU on two cores draws this scene at one or two frames a second.
const timeoutSeconds = option("--timeout", 120 + 1.5 * (frames + 181));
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

// bench_game's Heaviest over exactly `frames` measured frames (BW_BENCH_FRAMES), after the same
// warm-up as the page's: its counters.
function runNative() {
  const out = execFileSync(native, ["--benchmark_filter=^Heaviest/", "--benchmark_format=json"],
                           { encoding: "utf8", env: { ...process.env, BW_BENCH_FRAMES: String(frames) },
                             stdio: ["ignore", "pipe", "ignore"] });
  const found = JSON.parse(out).benchmarks.find((b) => b.name.startsWith("Heaviest"));
  if (!found || found.error_occurred) throw new Error(`${native} did not measure Heaviest`);
  return found;
}

if (!fs.existsSync(native)) {
  console.error(`no ${native}: build the release preset first (make build)`);
  process.exit(1);
}
const site = await serve(root, "index.html");
const browser = await launch();
try {
  console.log(`browser: Chromium ${browser.version()}, headless, WebGL through SwiftShader; ` +
              `natively: ${path.relative(process.cwd(), native)} (null renderer); ` +
              `${frames} measured frames after the warm-up, ${runs} run${runs > 1 ? "s" : ""}`);
  const results = [], natives = [];
  for (let i = 0; i < runs; ++i) {
    const n = runNative();
    natives.push(n);
    console.log(`native: heaviest mean_ms=${n.mean_ms.toFixed(3)} p99_ms=${n.p99_ms.toFixed(3)} ` +
                `draw_calls=${n.draw_calls.toFixed(1)} max_draw_calls=${n.max_draw_calls} ` +
                `elements=${n.elements.toFixed(1)} projectiles=${n.projectiles.toFixed(1)} ` +
                `frames=${n.iterations}`);
    const r = await run(browser, site);
    results.push(r);
    console.log(`bench: heaviest mean_ms=${r.mean_ms.toFixed(3)} p99_ms=${r.p99_ms.toFixed(3)} ` +
                `draw_calls=${r.draw_calls.toFixed(1)} max_draw_calls=${r.max_draw_calls} ` +
                `elements=${r.elements.toFixed(1)} projectiles=${r.projectiles.toFixed(1)} ` +
                `interval_ms=${r.interval_ms.toFixed(3)} frames=${r.frames} webgl=${r.webgl}`);
  }
  const m = (list, k) => median(list.map((r) => r[k]));
  const what = runs > 1 ? `median of ${runs}` : "one run";
  console.log(`${what}: browser mean_ms=${m(results, "mean_ms").toFixed(3)} ` +
              `p99_ms=${m(results, "p99_ms").toFixed(3)} draw_calls=${m(results, "draw_calls").toFixed(1)} ` +
              `interval_ms=${m(results, "interval_ms").toFixed(3)}; ` +
              `native mean_ms=${m(natives, "mean_ms").toFixed(3)} p99_ms=${m(natives, "p99_ms").toFixed(3)} ` +
              `draw_calls=${m(natives, "draw_calls").toFixed(1)}`);
  console.log(`browser / native: mean ${(m(results, "mean_ms") / m(natives, "mean_ms")).toFixed(2)}, ` +
              `p99 ${(m(results, "p99_ms") / m(natives, "p99_ms")).toFixed(2)} (the goal is 3 at most)`);
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  site.server.close();
}
