// The browser's figure for the heaviest playing scene: serves the built site, opens the game's
// ?bench page in Debian's Chromium (headless, WebGL through SwiftShader) at 768 x 1024 CSS
// pixels, one device pixel each (the drawing buffer is the game's design size, as natively),
// waits for the page's result and prints it: mean and p99 frame time (update + draw
// submission, as the Director measures it) and draw calls. Beside it, the same scene natively:
// bench_game's Heaviest (the null renderer on the headless host) over the same frames, the same
// warm-up before them and the same measure, and the ratio of the two. With --runs K the two
// take turns, each browser run a fresh page, and the medians are printed last.
//   node tests/browser/bench.mjs [build/web] [--frames N] [--runs K] [--timeout SECONDS]
//                                [--native build/bin/bench_game] [--profile FILE.cpuprofile]
// --profile writes a CPU profile of each page run (CDP Profiler, from the first measured frame
// on) beside FILE, named by the run, and prints the functions with the most self time; a build
// linked with --profiling-funcs names the WebAssembly functions.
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
const profileFile = textOption("--profile", "");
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
async function run(browser, site, profile) {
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
    let cdp;
    if (profile) {
      // From the end of the warm-up (frame 181) to the result.
      await page.waitForFunction(() => window.bwFrames && window.bwFrames() >= 181, null,
                                 { timeout: timeoutSeconds * 1000, polling: 100 });
      cdp = await context.newCDPSession(page);
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
    }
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
    if (cdp) {
      const { profile: p } = await cdp.send("Profiler.stop");
      fs.writeFileSync(profile, JSON.stringify(p));
      printSelfTimes(p);
    }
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

// The functions with the most self time in a CDP profile, as shares of the samples that were
// not idle.
function printSelfTimes(p, top = 30) {
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const self = new Map();
  let busy = 0;
  for (const id of p.samples) {
    const name = byId.get(id).callFrame.functionName || "(anonymous)";
    if (name === "(idle)") continue;
    ++busy;
    self.set(name, (self.get(name) || 0) + 1);
  }
  const rows = [...self].sort((a, b) => b[1] - a[1]).slice(0, top);
  console.log(`profile: ${busy} busy samples; self time:`);
  for (const [name, n] of rows) console.log(`  ${(100 * n / busy).toFixed(1).padStart(5)} %  ${name}`);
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
    const r = await run(browser, site, profileFile &&
                        profileFile.replace(/(\.cpuprofile)?$/, `-run${i + 1}.cpuprofile`));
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
