// The browser's figure for the heaviest playing scene: serves the built site, opens the game's
// ?bench page in Debian's Chromium (headless, WebGL through SwiftShader) at 768 x 1024 CSS
// pixels, one device pixel each (the drawing buffer is the game's design size, as natively),
// waits for the page's result and prints it: mean and p99 frame time (update + draw
// submission, as the Director measures it) and draw calls. Beside it, the same scene natively:
// bench_game's Heaviest (the null renderer on the headless host) over the same frames, the same
// warm-up before them and the same measure, and the ratio of the two. With --runs K the two
// take turns, each page in a browser of its own, and the medians are printed last.
// bench_game takes its frames back to back, each starting where the last left the caches; the
// page's frames come one at every refresh the GPU allows, each after an idle gap (some 190 ms
// with the software GPU, 16 ms on a 60 Hz display), and start with caches and predictors gone
// cold. So after each page run bench_game also runs paced as the page was: the same idle gap
// before each measured frame (BW_BENCH_GAP_MS, the page's interval less its frame time), and
// the ratio to that figure is printed beside the first (--no-paced leaves that turn out).
//   taskset -c 9,10 node tests/browser/bench.mjs [build/web] [--gpu-cores 11,12] [--frames N]
//       [--runs K] [--timeout SECONDS] [--native build/bin/bench_game] [--profile FILE.cpuprofile]
//       [--no-paced] [--null-renderer]
// --null-renderer has the page submit its frames to the null renderer, as bench_game does,
// in place of WebGL: the WebAssembly's share alone, its frames at the display's pace.
// The cores this runs on (taskset) are the measured ones: the page's and bench_game's. A frame's
// time is wall time, so nothing else should run there: --gpu-cores gives the browser's GPU
// process (the software rasteriser standing for a device's GPU) cores of its own, and each
// bench_game turn waits until the measured cores are idle with the browser closed. Each page
// line also gives main_cpu_ms and main_wait_ms: the page's main thread's time on a core and
// its time kept waiting for one a measured frame (the scheduler's figures, all of that
// thread's work, the browser's own included), so a run whose frames were held up shows it.
// --profile writes a CPU profile of each page run (CDP Profiler, from the first measured frame
// on) beside FILE, named by the run, and prints the functions with the most self time; a build
// linked with --profiling-funcs names the WebAssembly functions.
import { cpuList, fail, launch, serve } from "./harness.mjs";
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
const gpuCores = textOption("--gpu-cores", "");
if (gpuCores && !/^\d+(-\d+)?(,\d+(-\d+)?)*$/.test(gpuCores)) {
  console.error("--gpu-cores takes a list of cores such as 11,12 or 11-12");
  process.exit(2);
}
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
const nullRenderer = args.includes("--null-renderer");
if (nullRenderer) args.splice(args.indexOf("--null-renderer"), 1);
const paced = !args.includes("--no-paced");
if (!paced) args.splice(args.indexOf("--no-paced"), 1);
const runs = Math.round(option("--runs", 1));
// A software GPU on two cores draws this scene at one to four frames a second.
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
    await page.goto(`${site.url}?bench=${frames}&verbose${nullRenderer ? "&renderer=null" : ""}`);
    const drawn = () => page.evaluate(() => (window.bwFrames ? window.bwFrames() : 0));
    if (gpuCores) {
      await page.waitForFunction(() => window.bwFrames && window.bwFrames() >= 1, null,
                                 { timeout: timeoutSeconds * 1000, polling: 100 });
      await placeGpuProcess();
    }
    // From the end of the warm-up (frame 181) to the result.
    await page.waitForFunction(() => window.bwFrames && window.bwFrames() >= 181, null,
                               { timeout: timeoutSeconds * 1000, polling: 100 });
    const from = { threads: rendererMainThreads(), frame: await drawn() };
    let cdp;
    if (profile) {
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
    const to = { threads: rendererMainThreads(), frame: await drawn() };
    const result = await page.evaluate(() => window.bwBench);
    // The page's main thread over the measured frames: its time on a core a frame (all of
    // its work, the browser's own included) and its time kept waiting for one.
    let main = { run: 0, wait: 0 };
    for (const [p, t] of to.threads) {
      const f = from.threads.get(p);
      if (f && t.run - f.run > main.run) main = { run: t.run - f.run, wait: t.wait - f.wait };
    }
    const n = Math.max(1, to.frame - from.frame);
    result.main_cpu_ms = main.run / n;
    result.main_wait_ms = main.wait / n;
    const stray = gpuCores ? strayGpuThreads() : [];
    if (stray.length) throw new Error(`GPU threads left --gpu-cores ${gpuCores}: ${stray.join(", ")}`);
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
// warm-up as the page's, with `gapMs` of idle before each measured frame: its counters.
function runNative(gapMs = 0) {
  const env = { ...process.env, BW_BENCH_FRAMES: String(frames), BW_BENCH_GAP_MS: String(gapMs) };
  const out = execFileSync(native, ["--benchmark_filter=^Heaviest/", "--benchmark_format=json"],
                           { encoding: "utf8", env, stdio: ["ignore", "pipe", "ignore"] });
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

// The processes this one started, directly or not: pid and command line (Chromium's processes
// rewrite theirs as one text, words apart by spaces).
function descendants() {
  const parent = new Map(), cmd = new Map();
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      cmd.set(Number(d), fs.readFileSync(`/proc/${d}/cmdline`, "utf8").replaceAll("\0", " "));
    } catch {
      // gone meanwhile
    }
  }
  const mine = (p) => {
    for (let x = parent.get(p); x > 1; x = parent.get(x)) if (x === process.pid) return true;
    return false;
  };
  return [...cmd].filter(([p]) => mine(p));
}

const browserProcesses = (type) =>
  descendants().filter(([, c]) => c.includes(`--type=${type} `)).map(([p]) => p);

// The software GPU stands for the GPU a device has beside its CPU. Left alone it shares the
// measured cores with the page, and its rasteriser's worker threads pin themselves to cores of
// their own choosing (the first ones of the machine, where anything else may run). With
// --gpu-cores the GPU process, every thread of it, goes to the cores given; called again once
// the page draws, for the workers started by then.
async function placeGpuProcess() {
  let gpu = browserProcesses("gpu-process");
  for (let i = 0; i < 100 && gpu.length === 0; ++i) {  // the browser starts it soon after launch
    await new Promise((r) => setTimeout(r, 50));
    gpu = browserProcesses("gpu-process");
  }
  if (gpu.length !== 1) throw new Error(`found ${gpu.length} GPU processes of the browser, not one`);
  execFileSync("taskset", ["-a", "-p", "-c", gpuCores, String(gpu[0])], { stdio: "ignore" });
}

// The cores of threads of the GPU process that are not on --gpu-cores, by thread name.
function strayGpuThreads() {
  const stray = [];
  for (const p of browserProcesses("gpu-process")) {
    for (const t of fs.readdirSync(`/proc/${p}/task`)) {
      try {
        const list = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync(`/proc/${p}/task/${t}/status`, "utf8"))[1];
        if (list !== cpuList(gpuCores)) stray.push(`${fs.readFileSync(`/proc/${p}/task/${t}/comm`, "utf8").trim()} on ${list}`);
      } catch {
        // gone meanwhile
      }
    }
  }
  return stray;
}


// Time on a core and time spent waiting for one (the scheduler's own figures, ms) of each
// renderer process's main thread, the thread that runs the page's frames.
function rendererMainThreads() {
  const out = new Map();
  for (const p of browserProcesses("renderer")) {
    try {
      const [run, wait] = fs.readFileSync(`/proc/${p}/schedstat`, "utf8").split(" ").map(Number);
      out.set(p, { run: run / 1e6, wait: wait / 1e6 });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

// The busy share of each core this process may use, over `ms` milliseconds.
async function coreLoad(ms) {
  const allowed = new Set();
  const list = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync("/proc/self/status", "utf8"))[1];
  for (const part of list.split(",")) {
    const [a, b = a] = part.split("-").map(Number);
    for (let c = a; c <= b; ++c) allowed.add(c);
  }
  const read = () => {
    const m = new Map();
    for (const line of fs.readFileSync("/proc/stat", "utf8").split("\n")) {
      const f = /^cpu(\d+) (.*)/.exec(line);
      if (!f || !allowed.has(Number(f[1]))) continue;
      const v = f[2].trim().split(/\s+/).map(Number);
      const idle = v[3] + v[4];
      m.set(Number(f[1]), { idle, total: v.reduce((x, y) => x + y, 0) });
    }
    return m;
  };
  const a = read();
  await new Promise((r) => setTimeout(r, ms));
  const b = read();
  return [...b].map(([c, v]) => ({ core: c, busy: 1 - (v.idle - a.get(c).idle) / Math.max(1, v.total - a.get(c).total) }));
}

// Waits (up to 30 s) until the cores this process runs on are idle, the browser closed: a
// native turn measures the CPU, not what the last page left behind. Says so when they stay busy.
async function untilQuiet() {
  let load;
  for (let i = 0; i < 30; ++i) {
    load = await coreLoad(1000);
    if (load.every((c) => c.busy < 0.05)) return;
  }
  console.log(`note: the measured cores stayed busy: ` +
              load.map((c) => `core ${c.core} ${(100 * c.busy).toFixed(0)} %`).join(", "));
}

if (!fs.existsSync(native)) {
  console.error(`no ${native}: build the release preset first (make build)`);
  process.exit(1);
}
const site = await serve(root, "index.html");
let browser;
try {
  const cores = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync("/proc/self/status", "utf8"))[1];
  const results = [], natives = [], pacedNatives = [];
  const nativeLine = (label, n) =>
    console.log(`${label}: heaviest mean_ms=${n.mean_ms.toFixed(3)} p99_ms=${n.p99_ms.toFixed(3)} ` +
                `draw_calls=${n.draw_calls.toFixed(1)} max_draw_calls=${n.max_draw_calls} ` +
                `elements=${n.elements.toFixed(1)} projectiles=${n.projectiles.toFixed(1)} ` +
                `frames=${n.iterations}` + (n.gap_ms !== undefined ? ` gap_ms=${n.gap_ms}` : ""));
  for (let i = 0; i < runs; ++i) {
    // bench_game's turn on quiet cores, the browser closed; then the page in a browser of its own.
    await untilQuiet();
    const n = runNative();
    natives.push(n);
    nativeLine("native", n);
    browser = await launch();
    if (gpuCores) await placeGpuProcess();
    if (i === 0) {
      console.log(`browser: Chromium ${browser.version()}, headless, WebGL through SwiftShader` +
                  (gpuCores ? ` (the GPU process on cores ${gpuCores})` : "") +
                  `; natively: ${path.relative(process.cwd(), native)} (null renderer); ` +
                  `measured on cores ${cores}; ${frames} measured frames after the warm-up, ` +
                  `${runs} run${runs > 1 ? "s" : ""}`);
    }
    const r = await run(browser, site, profileFile &&
                        profileFile.replace(/(\.cpuprofile)?$/, `-run${i + 1}.cpuprofile`));
    results.push(r);
    console.log(`bench: heaviest mean_ms=${r.mean_ms.toFixed(3)} p99_ms=${r.p99_ms.toFixed(3)} ` +
                `draw_calls=${r.draw_calls.toFixed(1)} max_draw_calls=${r.max_draw_calls} ` +
                `elements=${r.elements.toFixed(1)} projectiles=${r.projectiles.toFixed(1)} ` +
                `interval_ms=${r.interval_ms.toFixed(3)} frames=${r.frames} webgl=${r.webgl} ` +
                `main_cpu_ms=${r.main_cpu_ms.toFixed(3)} main_wait_ms=${r.main_wait_ms.toFixed(3)}`);
    await browser.close();
    browser = undefined;
    if (paced) {
      // bench_game again, each measured frame after the idle gap the page's frames had.
      await untilQuiet();
      const gap = Math.max(0, Math.round(r.interval_ms - r.mean_ms));
      const p = { ...runNative(gap), gap_ms: gap };
      pacedNatives.push(p);
      nativeLine("native paced", p);
    }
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
  if (paced) {
    console.log(`${what}: native paced as the page mean_ms=${m(pacedNatives, "mean_ms").toFixed(3)} ` +
                `p99_ms=${m(pacedNatives, "p99_ms").toFixed(3)} gap_ms=${m(pacedNatives, "gap_ms")}`);
    console.log(`browser / native paced as the page: ` +
                `mean ${(m(results, "mean_ms") / m(pacedNatives, "mean_ms")).toFixed(2)}, ` +
                `p99 ${(m(results, "p99_ms") / m(pacedNatives, "p99_ms")).toFixed(2)} ` +
                `(the same frames, each starting after the same idle gap)`);
  }
} catch (e) {
  fail(e.message);
} finally {
  if (browser) await browser.close();
  site.server.close();
}
