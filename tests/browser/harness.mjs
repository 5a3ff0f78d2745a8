// What the browser tests share: Debian's Chromium through playwright-core, a small server for
// the built site that counts the bytes it sends, and fingers through CDP touch events.
import { chromium } from "playwright-core";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { execFileSync, spawn } from "node:child_process";
import net from "node:net";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".css": "text/css", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };

export function fail(message) {
  console.error("FAIL " + message);
  process.exitCode = 1;
}

function findChromium() {
  if (process.env.BW_CHROMIUM) return process.env.BW_CHROMIUM;
  for (const p of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) if (fs.existsSync(p)) return p;
  try { return execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(); } catch { return ""; }
}

// Serves `root` on 127.0.0.1. `site.sent` counts the bytes of every file sent since the last
// `site.resetCounts()`; `site.rewrite(name, fn)` changes a file's text as it is served (a new
// build without building one).
export async function serve(root, page) {
  if (!fs.existsSync(path.join(root, page))) {
    console.error(`no ${page} in ${root}: build the web preset first (make web-build)`);
    process.exit(1);
  }
  const site = { sent: {}, rewrites: {} };
  site.resetCounts = () => { site.sent = {}; };
  site.rewrite = (name, fn) => { site.rewrites[name] = fn; };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const base = path.basename(file);
    let body = fs.readFileSync(file);
    if (site.rewrites[base]) body = Buffer.from(site.rewrites[base](body.toString()));
    site.sent[base] = (site.sent[base] || 0) + body.length;
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Content-Length": body.length, "Cache-Control": "no-cache" });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  site.server = server;
  site.url = `http://127.0.0.1:${server.address().port}/`;
  return site;
}

// Every page the context opens starts with `values` in its store (localStorage keys without the
// game's prefix), once a tab: a reload keeps what the game has written since.
export async function seedStore(context, values) {
  await context.addInitScript((v) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    for (const [k, x] of Object.entries(v)) localStorage.setItem("brightwick." + k, x);
  }, values);
}

export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.error("no chromium found (make deps installs Debian's; BW_CHROMIUM names another)");
    process.exit(1);
  }
  return chromium.launch({
    executablePath,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run", "--disable-quic", "--enable-unsafe-swiftshader", "--use-gl=angle",
           "--use-angle=swiftshader", "--ignore-gpu-blocklist"],
  });
}

// A phone: 390 x 844 CSS pixels at 3 device pixels each, touch only.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                       hasTouch: true };

export async function waitForFrames(page, n) {
  await page.waitForFunction((k) => window.bwFrames !== undefined && window.bwFrames() >= k, n,
                             { timeout: 60000 });
}

// The game page's own view of itself (window.bwGame.state()), {} before the game is up.
export const gameState = (page) => page.evaluate(() => (window.bwGame ? window.bwGame.state() : {}));

// Waits until `test` holds for the game's state; the error names `what` and the last state.
export async function until(page, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await gameState(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`${what} did not happen; state ${JSON.stringify(s)}`);
    await page.waitForTimeout(100);
  }
}

// Design points (y up) to the page's CSS pixels, through what the canvas shows: the 768 x 1024
// field and the margins around it.
export async function toPage(page, p) {
  const box = await page.locator("#canvas").boundingBox();
  const v = await page.evaluate(() => window.bwGame.view());
  return { x: box.x + ((p.x - v.x) / v.width) * box.width,
           y: box.y + (1 - (p.y - v.y) / v.height) * box.height };
}

// Taps the middle of the button the page names `name` with finger 1, once it is on screen.
export async function tap(page, fingers, name, timeout = 20000) {
  await page.waitForFunction((n) => window.bwGame && window.bwGame.button(n) !== null, name, { timeout })
    .catch(async () => {
      throw new Error(`no ${name} button on screen; state ${JSON.stringify(await gameState(page))}`);
    });
  const p = await toPage(page, await page.evaluate((n) => window.bwGame.button(n), name));
  await fingers.start(1, p);
  await page.waitForTimeout(50);
  await fingers.end(1);
}

// Fingers on the page through CDP, by id at CSS positions; every event lists all fingers down,
// as a touch screen reports them.
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  points() {
    return [...this.down].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
  }
  async start(id, p) {
    this.down.set(id, p);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: this.points() });
  }
  async move(id, p) {
    this.down.set(id, p);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: this.points() });
  }
  // CDP lifts the fingers an event no longer lists; the last one is lifted by a touchEnd.
  async end(id) {
    this.down.delete(id);
    const rest = this.points();
    await this.cdp.send("Input.dispatchTouchEvent", { type: rest.length ? "touchMove" : "touchEnd",
                                                      touchPoints: rest });
  }
  async swipe(from, to, steps = 8) {
    await this.start(1, from);
    for (let i = 1; i <= steps; ++i)
      await this.move(1, { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
    await this.end(1);
  }
}

const freePort = () => new Promise((resolve) => {
  const s = net.createServer().listen(0, "127.0.0.1", () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  });
});

// tools/web/serve.py (or another copy of it) on `root`, on a port of its own, behind a proxy
// that counts every byte it passes to the browser, headers included: `site.bytes` (set it to 0
// to start again). `site.log` collects serve.py's request lines ("GET /x HTTP/1.1" 200 ...).
export async function serveWithServePy(root, servePy) {
  const port = await freePort();
  const child = spawn("python3", [servePy, root, "--port", String(port)], { stdio: ["ignore", "pipe", "pipe"] });
  await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => { if (/served at/.test(d)) resolve(); });
    child.on("exit", (code) => reject(new Error(`serve.py exited with ${code}`)));
  });
  const site = { bytes: 0, log: [] };
  child.stderr.on("data", (d) => site.log.push(...d.toString().split("\n").filter(Boolean)));
  const proxy = net.createServer((client) => {
    const upstream = net.connect(port, "127.0.0.1");
    upstream.on("data", (d) => { site.bytes += d.length; });
    client.pipe(upstream);
    upstream.pipe(client);
    const end = () => { client.destroy(); upstream.destroy(); };
    client.on("error", end);
    upstream.on("error", end);
    client.on("close", end);
    upstream.on("close", end);
  });
  await new Promise((resolve) => proxy.listen(0, "127.0.0.1", resolve));
  site.url = `http://127.0.0.1:${proxy.address().port}/`;
  site.close = () => { proxy.close(); child.kill(); };
  return site;
}

// A core list as the kernel writes it (/proc's Cpus_allowed_list): "11,12" -> "11-12".
export function cpuList(text) {
  const cores = [];
  for (const part of text.split(",")) {
    const [a, b = a] = part.split("-").map(Number);
    for (let c = a; c <= b; ++c) cores.push(c);
  }
  cores.sort((x, y) => x - y);
  const out = [];
  for (let i = 0; i < cores.length;) {
    let j = i;
    while (j + 1 < cores.length && cores[j + 1] === cores[j] + 1) ++j;
    out.push(j > i ? `${cores[i]}-${cores[j]}` : `${cores[i]}`);
    i = j + 1;
  }
  return out.join(",");
}
