// What a phone downloads, with the site served as `make web` serves it (tools/web/serve.py,
// behind a proxy that counts every byte): a first visit, the offline cache's own requests
// included, stays within 4 MB; no file comes down twice; programs and content come compressed;
// the gallery is cached only once it is opened; a repeat visit with no network reaches the menu.
//   node tests/browser/weight.test.mjs [build/web]
import { fail, launch, phone, serveWithServePy } from "./harness.mjs";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(process.argv[2] || "build/web");
const servePy = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../tools/web/serve.py");
const kFirstVisitLimit = 4000000;

const site = await serveWithServePy(root, servePy);
const browser = await launch();
const state = (page) => page.evaluate(() => (window.bwGame ? window.bwGame.state() : {})).catch(() => ({}));
async function menu(page, timeout) {
  const end = Date.now() + timeout;
  for (;;) {
    if ((await state(page)).scene === 1) return page.evaluate(() => performance.now());
    if (Date.now() > end) throw new Error("the main menu did not show");
    await page.waitForTimeout(50);
  }
}
async function quiet(ms) {
  for (let last = -1; last !== site.bytes;) {
    last = site.bytes;
    await new Promise((r) => setTimeout(r, ms));
  }
  return site.bytes;
}
const cached = (page) => page.evaluate(async () => {
  const names = [];
  for (const k of await caches.keys())
    for (const r of await (await caches.open(k)).keys()) names.push(new URL(r.url).pathname);
  return names;
});
// serve.py's request lines: path and status.
const requests = () => site.log.map((l) => /"GET (\S+) [^"]*" (\d+)/.exec(l)).filter(Boolean)
  .map((m) => ({ path: m[1].split("?")[0], status: Number(m[2]) }));

try {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  site.bytes = 0;
  site.log.length = 0;
  await page.goto(site.url);
  const menuAt = await menu(page, 60000);
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null,
                             { timeout: 60000 });
  const total = await quiet(2000);
  const sent = requests();
  const bodies = {};
  for (const r of sent) if (r.status === 200) bodies[r.path] = (bodies[r.path] || 0) + 1;
  const twice = Object.keys(bodies).filter((p) => bodies[p] > 1);
  const inCache = await cached(page);
  console.log(`first visit: ${total} bytes in all, menu at ${(menuAt / 1000).toFixed(1)} s; ` +
              `${sent.filter((r) => r.status === 200).length} files sent, ` +
              `${sent.filter((r) => r.status === 304).length} checked unchanged; cached: ${inCache.sort().join(" ")}`);
  if (total > kFirstVisitLimit) fail(`a first visit transferred ${total} bytes, more than ${kFirstVisitLimit}`);
  if (twice.length) fail(`sent twice on a first visit: ${twice.join(", ")}`);
  if (!inCache.some((p) => p.endsWith("brightwick.wasm")) || !inCache.some((p) => p.endsWith("brightwick.data")))
    fail("the game's program and content are not cached for offline play");
  if (inCache.some((p) => /gallery/.test(p))) fail("the gallery was cached without being opened");

  // Compressed as make web serves it.
  for (const name of ["brightwick.wasm", "brightwick.js", "brightwick.data"]) {
    const r = await fetch(site.url + name, { headers: { "Accept-Encoding": "gzip" } });
    const packed = Number(r.headers.get("content-length"));
    const size = fs.statSync(path.join(root, name)).size;
    await r.arrayBuffer();
    console.log(`${name}: ${size} bytes, ${packed} sent (${r.headers.get("content-encoding") || "not compressed"})`);
    if (r.headers.get("content-encoding") !== "gzip" || !(packed < size)) fail(`${name} is not served compressed`);
  }

  // The gallery, opened once, is cached then.
  const gallery = await context.newPage();
  await gallery.goto(site.url + "gallery.html");
  await gallery.waitForFunction(() => window.bwFrames && window.bwFrames() > 5, null, { timeout: 60000 });
  await gallery.waitForTimeout(500);
  const afterGallery = await cached(gallery);
  if (!afterGallery.some((p) => p.endsWith("brightwick-gallery.wasm")))
    fail("the gallery's program was not cached once opened");
  await gallery.close();

  // A repeat visit with no network.
  await context.setOffline(true);
  site.bytes = 0;
  await page.reload();
  const repeatAt = await menu(page, 60000).catch((e) => { fail("repeat visit offline: " + e.message); return NaN; });
  console.log(`repeat visit, no network: menu at ${(repeatAt / 1000).toFixed(1)} s, ${site.bytes} bytes`);
  await context.close();
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  site.close();
}
if (!process.exitCode) console.log("PASS browser weight: first visit within 4 MB, nothing twice, gallery cached when opened, repeat offline");
