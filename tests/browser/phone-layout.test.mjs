// The game on a phone-sized page (390 x 844 CSS pixels, 3 device pixels each, touch) and turned
// (844 x 390): the canvas covers the page; upright, every text on the menu, the weapon choice,
// the level-up popup and the field is drawn at 12 CSS pixels or more, every button takes touches over
// 44 x 44 CSS pixels with no two buttons' areas overlapping, and the coin and the score are
// whole inside the screen (turned, the field is checked alike). Pictures of each screen go to build/web-test/phone-*.png.
//   node tests/browser/phone-layout.test.mjs [build/web]
import { fail, launch, phone, serve } from "./harness.mjs";
import path from "node:path";
import fs from "node:fs";

const root = path.resolve(process.argv[2] || "build/web");
const shots = path.join(path.dirname(root), "web-test");
fs.mkdirSync(shots, { recursive: true });
const site = await serve(root, "index.html");
const browser = await launch();

const state = (page) => page.evaluate(() => (window.bwGame ? window.bwGame.state() : {}));
async function until(page, what, test, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`${what} did not happen; state ${JSON.stringify(s)}`);
    await page.waitForTimeout(100);
  }
}

const inside = (r, w, h) => r.x >= -0.5 && r.y >= -0.5 && r.x + r.w <= w + 0.5 && r.y + r.h <= h + 0.5;
const overlap = (a, b) =>
  Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5 && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 0.5;

// Checks one screen as it is now; `where` names it in the messages.
async function check(page, where, { field = false } = {}) {
  const l = await page.evaluate(() => window.bwGame.layout());
  const small = l.labels.filter((t) => t.size < 12);
  for (const t of small) fail(`${where}: "${t.text}" is drawn at ${t.size.toFixed(1)} CSS px`);
  l.buttons.forEach((b, i) => {
    if (b.w < 44 || b.h < 44) fail(`${where}: button ${i} takes touches over ${b.w.toFixed(0)} x ${b.h.toFixed(0)} CSS px`);
    l.buttons.slice(i + 1).forEach((o, k) => {
      if (overlap(b, o)) fail(`${where}: buttons ${i} ${JSON.stringify(b)} and ${i + 1 + k} ${JSON.stringify(o)} share touches`);
    });
  });
  if (field) {
    for (const name of ["coin", "score"]) {
      const r = l[name];
      if (!r) fail(`${where}: no ${name}`);
      else if (!inside(r, l.screen.w, l.screen.h)) fail(`${where}: the ${name} ${JSON.stringify(r)} is cut by the screen's edge`);
    }
  }
  const least = Math.min(...l.labels.map((t) => t.size));
  console.log(`${where}: ${l.labels.length} texts (smallest ${least.toFixed(1)} CSS px), ${l.buttons.length} buttons`);
  await page.screenshot({ path: path.join(shots, `phone-${where.replace(/[^a-z0-9]+/gi, "-")}.png`) });
}

// Design points (y up) to CSS pixels on the page, through what the canvas shows.
async function toPage(page, p) {
  const box = await page.locator("#canvas").boundingBox();
  const v = await page.evaluate(() => window.bwGame.view());
  return { x: box.x + ((p.x - v.x) / v.width) * box.width, y: box.y + (1 - (p.y - v.y) / v.height) * box.height };
}
async function tap(page, cdp, name) {
  await page.waitForFunction((n) => window.bwGame.button(n) !== null, name, { timeout: 30000 });
  const p = await toPage(page, await page.evaluate((n) => window.bwGame.button(n), name));
  const point = { x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
  await page.waitForTimeout(50);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

for (const [name, viewport] of [["portrait", { width: 390, height: 844 }], ["landscape", { width: 844, height: 390 }]]) {
  const context = await browser.newContext({ ...phone, viewport });
  // A game chosen at level 3 opens with the level-up popup: two points to spend.
  await context.addInitScript(() => {
    if (!localStorage.getItem("brightwick.game_sword_last_selected_level"))
      localStorage.setItem("brightwick.game_sword_last_selected_level", "i:3");
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(site.url + "?seed=3");
  await until(page, "the main menu", (s) => s.scene === 1);
  const box = await page.locator("#canvas").boundingBox();
  if (Math.abs(box.width - viewport.width) > 1 || Math.abs(box.height - viewport.height) > 1)
    fail(`${name}: the canvas is ${box.width} x ${box.height}, not the page`);
  await page.waitForTimeout(500);
  if (name === "portrait") await check(page, `${name} menu`);
  await tap(page, cdp, "play");
  await until(page, "the weapon choice", (s) => s.popup === "choose_weapon");
  await page.waitForTimeout(600);
  if (name === "portrait") await check(page, `${name} weapon choice`);
  await tap(page, cdp, "go");
  await until(page, "the level-up popup", (s) => s.popup === "level_up");
  await page.waitForTimeout(600);
  if (name === "portrait") await check(page, `${name} level-up`);
  await tap(page, cdp, "ok");
  await until(page, "the game's start", (s) => s.started && s.popup === "" && s.elements > 3);
  await page.waitForTimeout(1500);
  await check(page, `${name} field`, { field: true });
  for (const e of errors) fail(`${name}: ${e}`);
  await context.close();
}

await browser.close();
site.server.close();
if (!process.exitCode) console.log("PASS phone layout: texts of 12 CSS px and touch areas of 44 in portrait and landscape");
