// Learning the shapes in Debian's Chromium as a phone runs it (390 x 844, touch): the first
// game's lesson shows over the first box in sight and goes with the first stroke, and after a
// reload never comes back; the practice screen counts a stroke for the practised shape in
// localStorage, keeps the drawing as the player's own and forgets it, and the counts survive a
// reload. Pictures of the lesson and of the practice screen go beside the build (web-test/).
//   node tests/browser/learning.test.mjs [build/web]
import { Fingers, fail, gameState as state, launch, phone, serve, tap, toPage, until, waitForFrames }
  from "./harness.mjs";
import path from "node:path";
import fs from "node:fs";

const root = path.resolve(process.argv[2] || "build/web");
const shots = path.join(path.dirname(root), "web-test");
const site = await serve(root, "index.html");
const browser = await launch();

async function drawStroke(page, fingers) {
  const stroke = await page.evaluate(() => window.bwGame.stroke());
  if (!stroke) throw new Error("nothing to draw");
  const points = [];
  for (const [x, y] of stroke.points) points.push(await toPage(page, { x, y }));
  const step = Math.max(1, Math.floor(points.length / 24));
  await fingers.start(1, points[0]);
  for (let i = step; i < points.length - 1; i += step) {
    await fingers.move(1, points[i]);
    await page.waitForTimeout(12);
  }
  await fingers.move(1, points[points.length - 1]);
  await fingers.end(1);
  return stroke.shape;
}
const stored = (page, prefix) => page.evaluate((p) => Object.fromEntries(
  Object.keys(localStorage).filter((k) => k.startsWith("brightwick." + p)).map((k) => [k, localStorage.getItem(k)])), prefix);
// What `read()` gives once `done` holds of it (the game takes a tap at its next frame, later on
// a busy machine), or after 10 s.
async function settled(read, done) {
  for (const end = Date.now() + 10000; ;) {
    const value = await read();
    if (done(value) || Date.now() > end) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
}
async function toMenu(page) {
  await page.goto(site.url);
  await waitForFrames(page, 1);
  await until(page, "the main menu", (s) => s.scene === 1, 60000);
}
async function play(page, fingers) {
  await tap(page, fingers, "play");
  // A game the page saved as it went away is resumed instead of chosen anew.
  const first = await until(page, "the weapon choice or a resumed game",
                            (s) => s.popup === "choose_weapon" || (s.scene === 3 && s.elements > 0));
  if (first.popup === "choose_weapon") await tap(page, fingers, "go");
  await until(page, "the game's start", (s) => s.started && s.popup !== "choose_weapon");
  // A game above level 1 opens its points to spend first (a moment later on a busy machine).
  const s = await until(page, "the points to spend", (t) => t.level <= 1 || t.popup === "level_up", 5000)
    .catch(() => state(page));
  if (s.popup === "level_up") {
    await tap(page, fingers, "ok");
    await until(page, "the level-up popup to close", (t) => t.popup === "");
  }
}

try {
  fs.mkdirSync(shots, { recursive: true });
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push("pageerror: " + e.message));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  const fingers = new Fingers(await context.newCDPSession(page));
  const drawingsKept = async () => Object.values(await stored(page, "personal_drawings_")).filter((v) => v !== "s:");

  // --- the first game: the lesson until the first stroke ---
  await toMenu(page);
  await play(page, fingers);
  await until(page, "the lesson", (s) => s.lesson, 30000);
  await page.waitForTimeout(1200);
  await page.screenshot({ path: path.join(shots, "lesson-phone.png") });
  await drawStroke(page, fingers);
  await until(page, "the lesson to go", (s) => !s.lesson, 5000);
  const flag = (await stored(page, "game_sword_first_stroke_done"))["brightwick.game_sword_first_stroke_done"];
  if (flag !== "b:1") fail(`the first stroke was not remembered: ${flag}`);

  // --- after a reload, never again ---
  await toMenu(page);
  await play(page, fingers);
  await until(page, "boxes", (s) => s.elements > 1, 30000);
  for (let i = 0; i < 30; ++i) {
    if ((await state(page)).lesson) { fail("the lesson came back after a reload"); break; }
    await page.waitForTimeout(200);
  }

  // --- practice: a stroke counted, kept, forgotten; the counts survive a reload ---
  await toMenu(page);
  await tap(page, fingers, "practice");
  await until(page, "the practice screen", (s) => s.scene === 4);
  const shape = await drawStroke(page, fingers);
  const read = await until(page, "the practice answer", (s) => s.read !== 0, 5000);
  if (read.read !== shape) fail(`practice read shape ${read.read} for a drawn ${shape}`);
  const counts = await stored(page, "practice_");
  const drawnKeys = Object.entries(counts).filter(([k, v]) => k.includes("practice_drawn_") && v === "i:1");
  if (drawnKeys.length !== 1) fail(`practice did not count one stroke: ${JSON.stringify(counts)}`);
  await tap(page, fingers, "keep");
  const mine = await settled(drawingsKept, (m) => m.length === 1);
  if (mine.length !== 1) fail(`keep did not store one drawing: ${JSON.stringify(mine)}`);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(shots, "practice-phone.png") });

  await toMenu(page);
  await tap(page, fingers, "practice");
  await until(page, "the practice screen again", (s) => s.scene === 4);
  const again = await stored(page, "practice_");
  if (JSON.stringify(again) !== JSON.stringify(counts)) fail(`the counts changed over a reload: ${JSON.stringify(again)}`);
  await tap(page, fingers, "forget");
  const left = await settled(drawingsKept, (l) => l.length === 0);
  if (left.length) fail(`forget left drawings: ${JSON.stringify(left)}`);
  await tap(page, fingers, "home");
  await until(page, "the menu from practice", (s) => s.scene === 1);
  if (errors.length) fail("errors: " + errors.join(" | "));
  if (!process.exitCode)
    console.log("PASS browser learning: the lesson once and never again, practice counted, kept, " +
                "forgotten and kept over a reload");
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  site.server.close();
}
