// The browser build as a phone meets it, measured in Debian's Chromium (headless, WebGL through
// SwiftShader): what a first visit transfers in all (the page's files and whatever the offline
// cache fetches after them) and how long the menu takes to show on emulated networks (CDP
// network emulation) and on a repeat visit with no network at all; then the built-in player on
// a 390 x 844 page at 3 device pixels to the CSS pixel: frames a second, the share of frames
// more than 20 ms apart, and how long the game's frame callback takes (median, p95, slowest)
// at 1x, 4x and 6x CPU throttling (CDP). At the end the table of all of it, beside the figures
// of the build before the phone work (README, "Performance").
//
// Each frame run plays from a fresh page until the drawing buffer has kept its size for three
// seconds and 200 frames (the page lowers its pixel ratio in the first seconds where frames
// come slowly; each change is one slow frame), then measures; a change inside the measured seconds is counted
// and said. Throttled runs are repeated (--runs) and their medians reported, since the figures
// of one run move with whatever else the machine does.
//
// The site is served by tools/web/serve.py (or --serve PATH, for an older copy of it) behind a
// small proxy that counts every byte it passes to the browser, headers included.
//   node tests/browser/phone.mjs [build/web] [--seconds S] [--runs N] [--serve PATH]
//                                [--only load|frames] [--ratios 3,1] [--rates 1,4,6]
//                                [--profile FILE.cpuprofile]
// --profile writes a CPU profile of every frame run (CDP Profiler) beside FILE, named by the
// pixel ratio, the throttling and the run.
import { launch, serveWithServePy } from "./harness.mjs";
import fs from "node:fs";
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
const seconds = Number(option("--seconds", 10));
const servePy = path.resolve(option("--serve", path.join(here, "../../tools/web/serve.py")));
const only = option("--only", "");
const profileFile = option("--profile", "");
const rates = option("--rates", "1,4,6").split(",").map(Number);
const ratios = option("--ratios", "3").split(",").map(Number);
const runs = Math.max(1, Number(option("--runs", 3)));
const root = path.resolve(args[0] || "build/web");

// DevTools' own figures for these profiles (bytes a second, milliseconds of round trip).
const networks = [
  { name: "slow 3G", latency: 2000, down: 50000, up: 50000 },
  { name: "fast 3G", latency: 562.5, down: 180000, up: 84375 },
  { name: "4G", latency: 165, down: 1012500, up: 168750 },
];

const phoneAt = (ratio) => ({ viewport: { width: 390, height: 844 }, deviceScaleFactor: ratio,
                              isMobile: true, hasTouch: true });
const state = (page) => page.evaluate(() => (window.bwGame ? window.bwGame.state() : {})).catch(() => ({}));

// Milliseconds from the navigation's start to the first sight of the main menu.
async function menuTime(page, timeout) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (s.scene === 1) return page.evaluate(() => performance.now());
    if (Date.now() > end) return NaN;
    await page.waitForTimeout(25);
  }
}

// Waits until the count has not moved for `quiet` ms.
async function settle(site, quiet, timeout) {
  const end = Date.now() + timeout;
  let last = -1, since = Date.now();
  while (Date.now() < end) {
    if (site.bytes !== last) { last = site.bytes; since = Date.now(); }
    if (Date.now() - since >= quiet) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return site.bytes;
}

async function loadRun(browser, site, network) {
  const context = await browser.newContext(phoneAt(3));
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  if (network)
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: network.latency,
                    downloadThroughput: network.down, uploadThroughput: network.up });
  site.bytes = 0;
  await page.goto(site.url, { waitUntil: "commit", timeout: 600000 });
  const menu = await menuTime(page, 600000);
  const atMenu = site.bytes;
  const result = { menu, atMenu };
  if (!network) {
    // Everything the first visit brings, the offline cache's fetches included.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null,
                               { timeout: 120000 }).catch(() => {});
    result.total = await settle(site, 3000, 120000);
    result.cached = await page.evaluate(async () => {
      const names = [];
      for (const k of await caches.keys()) for (const r of await (await caches.open(k)).keys()) names.push(r.url.replace(/^.*\//, ""));
      return names;
    }).catch(() => []);
    // A repeat visit with the network off.
    await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    site.bytes = 0;
    await page.reload({ waitUntil: "commit" });
    result.repeat = await menuTime(page, 60000);
    result.repeatBytes = site.bytes;
  }
  await context.close();
  return result;
}

// Each rAF callback's duration and start, kept by the page from the moment it is asked.
function timeCallbacks() {
  const raf = window.requestAnimationFrame.bind(window);
  window.bwPerf = { on: false, starts: [], spent: [] };
  window.requestAnimationFrame = (cb) => raf((t) => {
    const s = performance.now();
    try { cb(t); } finally {
      if (window.bwPerf.on) {
        window.bwPerf.starts.push(s);
        window.bwPerf.spent.push(performance.now() - s);
      }
    }
  });
}

const quantile = (list, q) => {
  if (!list.length) return NaN;
  const s = [...list].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

async function frameRun(browser, site, ratio, rate, profile) {
  const context = await browser.newContext(phoneAt(ratio));
  const page = await context.newPage();
  await page.addInitScript(timeCallbacks);
  const cdp = await context.newCDPSession(page);
  await page.goto(site.url + "?autoplay&seed=7");
  const end = Date.now() + 90000;
  while (!(await state(page)).started && Date.now() < end) await page.waitForTimeout(200);
  // Until the drawing buffer has kept its size for 3 s and 200 frames, two of the page's
  // windows of judgement (at most 40 s).
  const size = () => page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  const frames = () => page.evaluate(() => window.bwFrames());
  let buffer = await size(), steady = Date.now(), steadyFrames = await frames();
  const settled = Date.now() + 40000;
  while ((Date.now() - steady < 3000 || (await frames()) - steadyFrames < 200) && Date.now() < settled) {
    await page.waitForTimeout(250);
    const now = await size();
    if (now.join() !== buffer.join()) { buffer = now; steady = Date.now(); steadyFrames = await frames(); }
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  if (profile) { await cdp.send("Profiler.enable"); await cdp.send("Profiler.setSamplingInterval", { interval: 200 }); await cdp.send("Profiler.start"); }
  const f0 = await page.evaluate(() => { window.bwPerf.on = true; return [window.bwFrames(), performance.now()]; });
  await page.waitForTimeout(seconds * 1000);
  const r = await page.evaluate(() => { window.bwPerf.on = false; return [window.bwFrames(), performance.now(), window.bwPerf]; });
  const after = await size();
  if (profile) {
    const { profile: p } = await cdp.send("Profiler.stop");
    fs.writeFileSync(profile, JSON.stringify(p));
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  await context.close();
  const [framesBefore, t0] = f0, [framesAfter, t1, perf] = r;
  const gaps = [];
  for (let i = 1; i < perf.starts.length; ++i) gaps.push(perf.starts[i] - perf.starts[i - 1]);
  return { ratio, rate, buffer, resized: after.join() !== buffer.join() ? after : null, fps: (framesAfter - framesBefore) / ((t1 - t0) / 1000),
           over20: gaps.filter((g) => g > 20).length / Math.max(1, gaps.length),
           p50: quantile(perf.spent, 0.5), p95: quantile(perf.spent, 0.95), max: Math.max(...perf.spent) };
}

const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const s = (ms) => (ms / 1000).toFixed(1) + " s";
const median = (list) => quantile(list, 0.5);
const ms1 = (v) => v.toFixed(1);
// The build before the phone work, as measured then (README, "Performance"; the canvas was 3:4
// and drew every device pixel).
const before = {
  firstVisit: "8.62 MB",
  menu: "90.2 / 27.7 / 8.2 s",
  repeat: "3.7 s",
  frames: "44.4 fps, 50.6 % (the issue: 26 fps, 75 %)",
  callback: "3.2 / 15.0 / 31.0 ms",
};
const now = {};
const site = await serveWithServePy(root, servePy);
const browser = await launch();
try {
  console.log(`Chromium ${browser.version()}; ${root} served by ${servePy}`);
  if (only !== "frames") {
    const plain = await loadRun(browser, site, null);
    console.log(`first visit: ${mb(plain.total)} in all (${mb(plain.atMenu)} by the menu, ${s(plain.menu)} unthrottled); ` +
                `cached ${plain.cached.length} files: ${plain.cached.sort().join(" ")}`);
    console.log(`repeat visit, no network: menu at ${s(plain.repeat)}, ${plain.repeatBytes} bytes`);
    now.firstVisit = mb(plain.total);
    now.repeat = `${s(plain.repeat)}, ${plain.repeatBytes} bytes`;
    const menus = [];
    for (const n of networks) {
      const r = await loadRun(browser, site, n);
      console.log(`first visit on ${n.name} (${n.latency} ms, ${n.down / 1000} kB/s down): menu at ${s(r.menu)}`);
      menus.push((r.menu / 1000).toFixed(1));
    }
    now.menu = menus.join(" / ") + " s";
  }
  if (only !== "load") {
    for (const ratio of ratios) {
      const p95s = [];
      for (const rate of rates) {
        const list = [];
        for (let k = 1; k <= (rate === 1 ? 1 : runs); ++k) {
          const r = await frameRun(browser, site, ratio, rate,
                                   profileFile ? profileFile.replace(/(\.cpuprofile)?$/, `-ratio${ratio}-${rate}x-${k}.cpuprofile`) : "");
          console.log(`autoplay at ratio ${ratio} (buffer ${r.buffer.join(" x ")}${r.resized ? ", resized to " + r.resized.join(" x ") + " while measured" : ""}), CPU ${rate}x: ` +
                      `${r.fps.toFixed(1)} fps, ${(100 * r.over20).toFixed(1)} % of frames over 20 ms; ` +
                      `callback median ${ms1(r.p50)} ms, p95 ${ms1(r.p95)} ms, slowest ${ms1(r.max)} ms`);
          list.push(r);
        }
        const p = list.map((r) => r.p95);
        if (list.length > 1) console.log(`  CPU ${rate}x, ${list.length} runs: p95 median ${ms1(median(p))} ms (${ms1(Math.min(...p))} to ${ms1(Math.max(...p))})`);
        p95s.push(ms1(median(p)));
        if (rate === 1 && ratio === 3) now.frames = `${list[0].fps.toFixed(1)} fps, ${(100 * list[0].over20).toFixed(1)} % (buffer ${list[0].buffer.join(" x ")})`;
      }
      if (ratio === 3) now.callback = p95s.join(" / ") + " ms";
    }
  }
  const rows = [
    ["First visit, every byte in all", "firstVisit"],
    ["Time to the menu, slow 3G / fast 3G / 4G", "menu"],
    ["Repeat visit, no network: menu at", "repeat"],
    ["Built-in player at 390 x 844, ratio 3, no throttling: frames a second, share over 20 ms", "frames"],
    [`The game's frame callback, p95, at ${rates.map((r) => r + "x").join(" / ")} CPU throttling` +
     (runs > 1 ? ` (throttled: median of ${runs} runs)` : ""), "callback"],
  ];
  const [load] = (await fs.promises.readFile("/proc/loadavg", "utf8").catch(() => "? ")).split(" ");
  console.log(`\n| What | Before | Now (load ${load}) |\n|---|---|---|`);
  for (const [what, key] of rows) if (now[key]) console.log(`| ${what} | ${before[key]} | ${now[key]} |`);
} finally {
  await browser.close();
  site.close();
}
