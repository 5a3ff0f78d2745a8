// The game on a phone-sized page (390 x 844 CSS pixels, 3 device pixels each, touch), upright and
// turned (844 x 390): the canvas covers the page, and on every screen and popup (the menu, the
// practice screen, the more-games gallery, the kept leaderboard, the weapon choice with an
// unlock's question and with "Not enough gold", the level-up popup, the field, pause with its
// restart question, gallery and leaderboard, game over) every text is drawn at 12 CSS pixels or
// more (labels, and the words printed into pictures by the size content/words.json gives them,
// the level-up board's where its rows part and it is drawn in pieces),
// every button takes touches over 44 x 44 CSS pixels with no two buttons' areas overlapping, and
// texts, word pictures and buttons lie whole inside the screen; on the field the coin and the
// score too. Every screen reached by real taps; at the end a table of the smallest text and
// touch target of each. Pictures of each go to build/web-test/phone-*.png (the page and the
// game's loading screen too).
//   node tests/browser/phone-layout.test.mjs [build/web]
import { Fingers, fail, launch, phone, seedStore, serve, tap, until, waitForFrames } from "./harness.mjs";
import path from "node:path";
import fs from "node:fs";
import { fileURLToPath } from "node:url";

const root = path.resolve(process.argv[2] || "build/web");
const shots = path.join(path.dirname(root), "web-test");
fs.mkdirSync(shots, { recursive: true });
const here = path.dirname(fileURLToPath(import.meta.url));
// The em of the words each picture prints, in the picture's points. The podium's "1" on the
// leaderboard button and the marks on the skill icons are parts of icons, not words to read.
const words = Object.fromEntries(
  Object.entries(JSON.parse(fs.readFileSync(path.join(here, "../../content/words.json"), "utf8")).frames)
    .filter(([frame]) => !frame.startsWith("playing/weapon_skills/") && !frame.startsWith("buttons/btn_leaderboard")));
const site = await serve(root, "index.html");
const browser = await launch();

const inside = (r, w, h) => r.x >= -0.5 && r.y >= -0.5 && r.x + r.w <= w + 0.5 && r.y + r.h <= h + 0.5;
const overlap = (a, b) =>
  Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5 && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 0.5;
const measured = [];

// Whether two layouts show the same things in the same places, to half a CSS pixel (a canvas
// resized for a lower pixel ratio moves everything by a few hundredths).
const same = (a, b) => {
  if (typeof a === "number" && typeof b === "number") return Math.abs(a - b) <= 0.5;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return a === b;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => same(a[k], b[k]));
};

// The layout of the screen once it stands still: the same in two reads with frames drawn
// between them (a screen is laid out before its first frame is drawn, and some move in or count
// up), and `ready` holds of it. Gives up after `timeout` ms, naming `where`.
async function settled(page, where, popup, ready, timeout = 10000) {
  const end = Date.now() + timeout;
  const read = () => page.evaluate(([frames, top]) => ({ frame: window.bwFrames(), layout: window.bwGame.layout(frames, top) }),
                                   [Object.keys(words), popup]);
  for (let last = await read(); ;) {
    await page.waitForFunction((k) => window.bwFrames() >= k, last.frame + 2, { timeout: Math.max(1, end - Date.now()) })
      .catch(() => { throw new Error(`${where}: no frames drawn for ${timeout} ms`); });
    const now = await read();
    if (same(last.layout, now.layout) && ready(now.layout)) return now.layout;
    if (Date.now() > end) throw new Error(`${where} did not settle in ${timeout} ms: ${JSON.stringify(now.layout)}`);
    last = now;
  }
}

// Checks one screen once it stands still; `where` names it in the messages. `popup`: only what
// the top popup shows (beneath it the screen is dimmed and takes no touch). `ready`: what must
// hold of the layout before it is measured.
async function check(page, where, { field = false, popup = false, ready = () => true } = {}) {
  const l = await settled(page, where, popup, ready);
  const problems = [];
  const texts = [
    ...l.labels.map((t) => ({ text: `"${t.text}"`, size: t.size, rect: t.rect, scrolled: t.scrolled })),
    ...l.pictures.map((p) => ({ text: `the words of ${p.frame}`, size: words[p.frame] * p.scale, rect: p.rect,
                                scrolled: p.scrolled })),
  ];
  for (const t of texts) {
    if (t.size < 12) problems.push(`${t.text} drawn at ${t.size.toFixed(1)} CSS px`);
    if (!t.scrolled && !inside(t.rect, l.screen.w, l.screen.h)) problems.push(`${t.text} ${JSON.stringify(t.rect)} is cut by the screen's edge`);
  }
  l.buttons.forEach((b, i) => {
    if (b.w < 44 || b.h < 44) problems.push(`button ${i} takes touches over ${b.w.toFixed(0)} x ${b.h.toFixed(0)} CSS px`);
    if (b.scrolled) return;  // a table's cell passes its edges as it scrolls
    if (!inside(b, l.screen.w, l.screen.h)) problems.push(`button ${i} ${JSON.stringify(b)} is cut by the screen's edge`);
    l.buttons.slice(i + 1).forEach((o, k) => {
      if (!o.scrolled && overlap(b, o)) problems.push(`buttons ${i} ${JSON.stringify(b)} and ${i + 1 + k} ${JSON.stringify(o)} share touches`);
    });
  });
  if (field) {
    for (const name of ["coin", "score"]) {
      const r = l[name];
      if (!r) problems.push(`no ${name}`);
      else if (!inside(r, l.screen.w, l.screen.h)) problems.push(`the ${name} ${JSON.stringify(r)} is cut by the screen's edge`);
    }
  }
  for (const p of problems) fail(`${where}: ${p}`);
  const text = Math.min(...texts.map((t) => t.size));
  const target = Math.min(...l.buttons.map((b) => Math.min(b.w, b.h)));
  measured.push({ where, text: text.toFixed(1),
                  target: Number.isFinite(target) ? target.toFixed(0) : "-" });
  const pictured = texts.filter((t) => t.text.startsWith("the words of ")).sort((a, b) => a.size - b.size)[0];
  console.log(`${where}: ${texts.length} texts (smallest ${text.toFixed(1)} CSS px${
    pictured ? `; in pictures ${pictured.size.toFixed(1)}, ${pictured.text}` : ""}), ${l.buttons.length} buttons (smallest side ${Number.isFinite(target) ? target.toFixed(0) : "-"} CSS px)`);
  await page.screenshot({ path: path.join(shots, `phone-${where.replace(/[^a-z0-9]+/gi, "-")}.png`) });
  return l;
}

// A page of the given shape whose store starts with `values` (keys without the prefix), at the
// main menu.
async function open(viewport, values = {}, shoot = false) {
  const context = await browser.newContext({ ...phone, viewport });
  await seedStore(context, values);
  const page = await context.newPage();
  page.on("pageerror", (e) => fail(`${viewport.width} x ${viewport.height}: ${e.message}`));
  const fingers = new Fingers(await context.newCDPSession(page));
  await page.goto(site.url + "?seed=3");
  if (shoot) {
    // The page while the game loads, and the game's own loading screen.
    const tag = `phone-${viewport.width}x${viewport.height}`;
    await page.screenshot({ path: path.join(shots, `${tag}-page-loading.png`) });
    await until(page, "the loading screen", (s) => s.scene === 10, 60000)
      .then(() => page.evaluate(() => window.bwFrames()))
      .then((drawn) => waitForFrames(page, drawn + 2))
      .catch(() => {});
    await page.screenshot({ path: path.join(shots, `${tag}-loading.png`) });
  }
  await until(page, "the main menu", (s) => s.scene === 1, 60000);
  const box = await page.locator("#canvas").boundingBox();
  if (Math.abs(box.width - viewport.width) > 1 || Math.abs(box.height - viewport.height) > 1)
    fail(`${viewport.width} x ${viewport.height}: the canvas is ${box.width} x ${box.height}, not the page`);
  return { context, page, fingers };
}

const popup = (page, what, name) => until(page, what, (s) => s.popup === name, 10000);

// Best level 12 on the kept leaderboard; a game chosen at level 3 opens with the level-up popup.
const store = { kept_leaderboard: "s:grp.runeward.mission|12|1798113600", game_sword_last_selected_level: "i:3" };

for (const [name, viewport] of [["portrait", { width: 390, height: 844 }], ["landscape", { width: 844, height: 390 }]]) {
  try {
    const { context, page, fingers } = await open(viewport, store, true);
    await check(page, `${name} menu`);
    await tap(page, fingers, "practice");
    await until(page, "the practice screen", (s) => s.scene !== 1);
    await check(page, `${name} practice`);
    await tap(page, fingers, "home");
    await until(page, "the menu again", (s) => s.scene === 1);
    await tap(page, fingers, "more");
    await popup(page, "the more-games gallery", "more");
    await check(page, `${name} more games`, { popup: true });
    await tap(page, fingers, "close");
    await popup(page, "the gallery to close", "");
    await tap(page, fingers, "leaderboard");
    await popup(page, "the leaderboard", "board");
    await check(page, `${name} leaderboard`, { popup: true });
    await tap(page, fingers, "back");
    await popup(page, "the leaderboard to close", "");

    await tap(page, fingers, "play");
    await popup(page, "the weapon choice", "choose_weapon");
    await check(page, `${name} weapon choice`);
    await tap(page, fingers, "unlock:3");
    await popup(page, "the unlock question", "confirm");
    await check(page, `${name} unlock question`, { popup: true });
    await tap(page, fingers, "no");
    await popup(page, "the weapon choice again", "choose_weapon");
    await tap(page, fingers, "go");
    await popup(page, "the level-up popup", "level_up");
    await check(page, `${name} level-up`);
    await tap(page, fingers, "ok");
    // The first game's lesson is on the field too.
    await until(page, "the game's start", (s) => s.started && s.popup === "" && s.elements > 3 && s.lesson);
    await check(page, `${name} field`, { field: true });
    await tap(page, fingers, "pause");
    await popup(page, "the pause popup", "pause");
    await check(page, `${name} pause`, { popup: true });
    await tap(page, fingers, "restart");
    await popup(page, "the restart question", "confirm");
    await check(page, `${name} restart question`, { popup: true });
    await tap(page, fingers, "no");
    await popup(page, "the pause popup again", "pause");
    await tap(page, fingers, "more");
    await popup(page, "the gallery over the pause popup", "more");
    await check(page, `${name} pause, more games`, { popup: true });
    await tap(page, fingers, "close");
    await popup(page, "the pause popup again", "pause");
    await tap(page, fingers, "leaderboard");
    await popup(page, "the leaderboard over the pause popup", "board");
    await check(page, `${name} pause, leaderboard`, { popup: true });
    await tap(page, fingers, "back");
    await popup(page, "the pause popup again", "pause");
    await tap(page, fingers, "back");
    await popup(page, "the game again", "");

    // Saved as the page hides, then the save taken to its last life with every element near
    // the bottom: the game comes back and ends.
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await page.waitForFunction(() => localStorage.getItem("brightwick.game_sword_save_status") === "b:1", null, { timeout: 10000 });
    await page.evaluate(() => {
      const k = (n) => "brightwick.game_sword_" + n;
      localStorage.setItem(k("others_data"), localStorage.getItem(k("others_data")).replace(/cur_life_point:-?\d+/, "cur_life_point:1"));
      localStorage.setItem(k("element_data"), localStorage.getItem(k("element_data"))
        .replace(/element_pos_y:[-0-9.]+/g, "element_pos_y:140.000000")
        .replace(/element_moving_status:\d+/g, "element_moving_status:3"));
    });
    await page.reload();
    await until(page, "the main menu after the reload", (s) => s.scene === 1, 60000);
    await tap(page, fingers, "play");
    await popup(page, "game over", "game_over");
    // Once the gold is counted its "+N" fades away.
    await check(page, `${name} game over`, { popup: true, ready: (l) => !l.labels.some((t) => t.text.startsWith("+")) });
    await tap(page, fingers, "more");
    await popup(page, "the gallery over game over", "more");
    await check(page, `${name} game over, more games`, { popup: true });
    await context.close();

    const poor = await open(viewport, { game_sword_gold: "i:1000" });
    await tap(poor.page, poor.fingers, "play");
    await popup(poor.page, "the weapon choice", "choose_weapon");
    await tap(poor.page, poor.fingers, "unlock:3");
    await until(poor.page, "Not enough gold", (s) => s.note === "Not enough gold", 5000);
    // The message itself reads whichever way the phone is held (it stands for a second).
    const poorLayout = await check(poor.page, `${name} not enough gold`,
                                   { ready: (l) => l.labels.some((t) => t.text === "Not enough gold") });
    const note = poorLayout.labels.find((t) => t.text === "Not enough gold");
    if (!note) fail(`${name}: no "Not enough gold" on screen`);
    else if (note.size < 12 || !inside(note.rect, viewport.width, viewport.height))
      fail(`${name}: "Not enough gold" at ${note.size.toFixed(1)} CSS px, ${JSON.stringify(note.rect)}`);
    await poor.context.close();
  } catch (e) {
    fail(`${name}: ${e.stack || e}`);
  }
}

await browser.close();
site.server.close();
console.log("smallest text and touch target (CSS px) per screen:");
for (const m of measured) console.log(`  ${m.where.padEnd(34)} text ${m.text.padStart(5)}   target ${m.target.padStart(3)}`);
if (!process.exitCode) console.log("PASS phone layout: texts of 12 CSS px and touch areas of 44 in portrait and landscape");
