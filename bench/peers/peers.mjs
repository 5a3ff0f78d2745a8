// make bench-peers: the bunnymark (bench/Bunnymark.h) drawn by ours and by other engines, side
// by side in one run, and the table of their frame times with ratios.
//   Browser: the game page's ?bunnymark (a Sprite node each) against Pixi.js 8 (a Sprite each,
//   and a ParticleContainer), the pages in the same headless Chromium (WebGL through
//   SwiftShader), at 768 x 1024 CSS pixels, one device pixel each.
//   Native: bench_bunnymark (null renderer, and GLES2 in a window) against SFML's vertex array
//   (bench_sfml_bunnymark), the programs under the same X server (make runs this under
//   xvfb-run).
// For every N and run, the engines take turns in an order that rotates from run to run; every
// run is a fresh page or process. A figure is the median of the runs' medians of frame time
// (update + draw submission, the CPU's time a frame); "slowest" is the slowest frame of any run.
//   node bench/peers/peers.mjs [--web build/web] [--bin build/bin] [--counts 1000,10000,...]
//                              [--runs K] [--only web|native] [--engines ours,pixi-sprite,...]
//                              [--gpu-cores 9,10] [--null-renderer] [--frames F]
//   --frames measures F frames at every N (after the usual warm-up) instead of the table's.
//   --null-renderer has ours submit to the null renderer (the page's &renderer=null): the CPU's
//   share of a frame without WebGL, for comparing builds of ours.
//   --gpu-cores puts every thread of the browser's GPU process (the software rasteriser standing
//   for a device's GPU) on the cores given, again and again while a page runs, since its workers
//   start late and pin themselves to cores of their own choosing; else it shares the page's.
import { cpuList, fail, launch } from "../../tests/browser/harness.mjs";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const v = args[i + 1];
  args.splice(i, 2);
  return v;
}
const webRoot = path.resolve(option("--web", "build/web"));
const binDir = path.resolve(option("--bin", "build/bin"));
const counts = option("--counts", "1000,10000,50000,100000").split(",").map(Number);
const runs = Number(option("--runs", "3"));
const only = option("--only", "");
// Some engines only (by the names the results print), for a quick look at one of them.
const engines = option("--engines", "").split(",").filter(Boolean);
const wanted = (engine) => !engines.length || engines.includes(engine);
const gpuCores = option("--gpu-cores", "");
const framesWanted = Number(option("--frames", "0"));
const nullRenderer = args.includes("--null-renderer");
if (nullRenderer) args.splice(args.indexOf("--null-renderer"), 1);
if (args.length || !(runs > 0) || counts.some((n) => !(n > 0)) ||
    (gpuCores && !/^\d+(-\d+)?(,\d+(-\d+)?)*$/.test(gpuCores))) {
  console.error("usage: node bench/peers/peers.mjs [--web DIR] [--bin DIR] [--counts N,N,...] " +
                "[--runs K] [--only web|native] [--engines NAME,...] [--gpu-cores LIST] [--null-renderer] [--frames F]");
  process.exit(2);
}

// Fewer frames for the larger fields: a software GPU on two cores draws 100 000 bunnies at about
// a frame a second, so that the whole table takes half an hour, not hours.
function framesFor(n) {
  if (framesWanted > 0) return { frames: framesWanted, warmUp: n >= 50000 ? 15 : 30 };
  if (n >= 100000) return { frames: 20, warmUp: 10 };
  if (n >= 50000) return { frames: 40, warmUp: 15 };
  if (n >= 10000) return { frames: 100, warmUp: 30 };
  return { frames: 200, warmUp: 40 };
}

const median = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fixed = (v, d = 2) => (v === undefined ? "-" : v.toFixed(d));
// rows[engine][n] = [result of each run]
const results = {};
function keep(r) {
  ((results[r.engine] ??= {})[r.n] ??= []).push(r);
  console.log(`  ${r.engine.padEnd(24)} n=${String(r.n).padEnd(6)} median_ms=${fixed(r.median_ms, 3)} ` +
              `p99_ms=${fixed(r.p99_ms, 3)} max_ms=${fixed(r.max_ms, 3)} frames=${r.frames}`);
}
const figure = (engine, n, key = "median_ms") => {
  const list = results[engine]?.[n];
  if (!list?.length) return undefined;
  return key === "max_ms" ? Math.max(...list.map((r) => r.max_ms)) : median(list.map((r) => r[key]));
};
// The engines' turns in run `r`: the list rotated by r.
const turns = (list, r) => list.map((_, i) => list[(i + r) % list.length]);

// --- the browser -----------------------------------------------------------------------------

// The built site at /, the peers' pages at /peers/ and Pixi.js at /peers/pixi/.
async function serveBoth() {
  const pixi = path.join(here, "node_modules/pixi.js/dist");
  if (!fs.existsSync(path.join(webRoot, "index.html"))) throw new Error(`no index.html in ${webRoot}: make web-build`);
  if (!fs.existsSync(path.join(pixi, "pixi.min.mjs"))) throw new Error(`no Pixi.js in ${pixi}: npm ci in bench/peers`);
  const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript",
                  ".wasm": "application/wasm", ".css": "text/css" };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file;
    if (name.startsWith("/peers/pixi/")) file = path.join(pixi, name.slice("/peers/pixi/".length));
    else if (name.startsWith("/peers/")) file = path.join(here, "web", name.slice("/peers/".length));
    else file = path.join(webRoot, name === "/" ? "index.html" : name);
    if (file.includes("..") || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Content-Length": body.length, "Cache-Control": "no-cache",
                         // Isolated pages read the clock to 5 microseconds, not 100.
                         "Cross-Origin-Opener-Policy": "same-origin",
                         "Cross-Origin-Embedder-Policy": "require-corp" });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// The browser's GPU processes (this process's descendants with --type=gpu-process).
function gpuProcesses() {
  const parent = new Map(), gpu = [];
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      if (fs.readFileSync(`/proc/${d}/cmdline`, "utf8").includes("--type=gpu-process")) gpu.push(Number(d));
    } catch {
      // gone meanwhile
    }
  }
  const mine = (p) => {
    for (let x = parent.get(p); x > 1; x = parent.get(x)) if (x === process.pid) return true;
    return false;
  };
  return gpu.filter(mine);
}
// Moves the GPU process's threads to --gpu-cores when any is elsewhere (reading /proc is cheap
// beside starting taskset, which runs on the page's cores).
let gpuPids = [];
function placeGpu() {
  if (!gpuPids.length) gpuPids = gpuProcesses();
  const want = cpuList(gpuCores);
  for (const p of gpuPids) {
    let stray = false;
    try {
      for (const t of fs.readdirSync(`/proc/${p}/task`)) {
        const m = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync(`/proc/${p}/task/${t}/status`, "utf8"));
        if (m && m[1] !== want) stray = true;
      }
      if (stray) execFileSync("taskset", ["-a", "-p", "-c", gpuCores, String(p)], { stdio: "ignore" });
    } catch {
      gpuPids = [];  // the process or a thread ended meanwhile; look again next time
    }
  }
}

async function runPage(browser, url, n) {
  const { frames, warmUp } = framesFor(n);
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push("pageerror: " + e.message));
  const placing = gpuCores ? setInterval(placeGpu, 200) : undefined;
  try {
    await page.goto(`${url}${url.includes("?") ? "&" : "?"}frames=${frames}&warmup=${warmUp}`);
    await page.waitForFunction(() => window.bwBench !== undefined, null,
                               { timeout: (frames + warmUp) * 15000 + 60000, polling: 250 });
    const r = await page.evaluate(() => window.bwBench);
    if (r.error || errors.length) throw new Error(`${url}: ${r.error || errors.join(" | ")}`);
    return r;
  } finally {
    clearInterval(placing);
    await context.close();
  }
}

async function browserRuns() {
  const site = await serveBoth();
  const browser = await launch();
  try {
    console.log(`browser: Chromium ${browser.version()}, headless, WebGL through SwiftShader` +
                (gpuCores ? `, its GPU process on cores ${gpuCores}` : ""));
    const pages = [
      ["ours", (n) => `${site.url}?bunnymark=${n}${nullRenderer ? "&renderer=null" : ""}`],
      ["pixi-sprite", (n) => `${site.url}peers/pixi-bunnymark.html?n=${n}&kind=sprite`],
      ["pixi-particle-container", (n) => `${site.url}peers/pixi-bunnymark.html?n=${n}&kind=particle`],
    ].filter(([engine]) => wanted(engine)).map(([, url]) => url);
    for (const n of counts)
      for (let r = 0; r < runs; ++r)
        for (const url of turns(pages, r)) keep(await runPage(browser, url(n), n));
  } finally {
    await browser.close();
    site.server.close();
  }
}

// --- natively --------------------------------------------------------------------------------

function runProgram(program, extra, n) {
  const { frames, warmUp } = framesFor(n);
  const out = execFileSync(path.join(binDir, program),
                           [...extra, "--count", String(n), "--frames", String(frames),
                            "--warm-up", String(warmUp), "--json"],
                           { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  return JSON.parse(out.trim().split("\n").pop());
}

function nativeRuns() {
  for (const p of ["bench_bunnymark", "bench_sfml_bunnymark"])
    if (!fs.existsSync(path.join(binDir, p))) throw new Error(`no ${p} in ${binDir}`);
  if (!process.env.DISPLAY) throw new Error("no X display for the native windows: run under xvfb-run -a");
  console.log("native: Mesa under the X server of DISPLAY " + process.env.DISPLAY);
  const programs = [
    ["ours-gl", (n) => runProgram("bench_bunnymark", ["--renderer", "gl"], n)],
    ["sfml-vertex-array", (n) => runProgram("bench_sfml_bunnymark", [], n)],
    ["ours-null", (n) => runProgram("bench_bunnymark", ["--renderer", "null"], n)],
  ].filter(([engine]) => wanted(engine)).map(([, run]) => run);
  for (const n of counts)
    for (let r = 0; r < runs; ++r)
      for (const program of turns(programs, r)) keep(program(n));
}

// --- the tables ------------------------------------------------------------------------------

const thousands = (n) => n.toLocaleString("en-US");
const ratio = (a, b) => (a === undefined || b === undefined ? "-" : (a / b).toFixed(2));

function printTables() {
  console.log(`\n${runs > 1 ? `median of ${runs} runs' median frame times` : "median frame times of one run"}, ` +
              "ms (update + draw submission, the CPU's time a frame)\n");
  const largest = Math.max(...counts);
  const goals = [];
  if (only !== "native") {
    console.log("Browser (Chromium headless, WebGL through SwiftShader):\n");
    console.log("| N | ours, a Sprite node each (browser) | Pixi.js 8 Sprite | Pixi.js 8 ParticleContainer | ours / ParticleContainer |");
    console.log("|---|---|---|---|---|");
    for (const n of counts) {
      const ours = figure("ours", n), pc = figure("pixi-particle-container", n);
      console.log(`| ${thousands(n)} | ${fixed(ours)} | ${fixed(figure("pixi-sprite", n))} | ${fixed(pc)} | ` +
                  `${ratio(ours, pc)} |`);
      if ((n === 10000 || n === 50000) && ours !== undefined && pc !== undefined)
        goals.push([`browser, ours / ParticleContainer at ${thousands(n)} <= 1.0`, ours / pc <= 1.0]);
    }
    const slowest = figure("ours", largest, "max_ms");
    if (slowest !== undefined) {
      console.log(`\nours, slowest frame of any run at ${thousands(largest)}: ${fixed(slowest, 1)} ms`);
      if (largest === 100000) goals.push(["browser, no frame of ours over 50 ms at 100,000", slowest <= 50]);
    }
    console.log("");
  }
  if (only !== "web") {
    console.log("Natively (Mesa under Xvfb):\n");
    console.log("| N | ours, null renderer | ours, GLES2 | SFML vertex array | ours GLES2 / SFML |");
    console.log("|---|---|---|---|---|");
    for (const n of counts) {
      const gl = figure("ours-gl", n), sfml = figure("sfml-vertex-array", n);
      console.log(`| ${thousands(n)} | ${fixed(figure("ours-null", n))} | ${fixed(gl)} | ${fixed(sfml)} | ` +
                  `${ratio(gl, sfml)} |`);
      if (gl !== undefined && sfml !== undefined)
        goals.push([`native, ours GLES2 / SFML at ${thousands(n)} <= 1.0`, gl / sfml <= 1.0]);
    }
    console.log("");
  }
  for (const [what, met] of goals) console.log(`${met ? "met    " : "NOT met"}  ${what}`);
}

const startedAt = Date.now();
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(", ");
console.log(`load average at the start: ${load()}`);
try {
  if (only !== "native") await browserRuns();
  if (only !== "web") nativeRuns();
  printTables();
  console.log(`\n${((Date.now() - startedAt) / 60000).toFixed(1)} minutes; load average at the end: ${load()}`);
} catch (e) {
  fail(e.message);
}
