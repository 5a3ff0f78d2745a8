// The game's own services on a phone-sized page (390 x 844, touch), every step a real tap: the
// menu's leaderboard button shows the kept leaderboard (written to localStorage as the game
// keeps it) and still does after a reload; the rate button opens the game's store page in a new
// tab at its https address; the unlock button of a weapon asks with its price; with too little
// gold it says "Not enough gold" instead. Screenshots of the three in build/web-test/.
//   node tests/browser/services.test.mjs [build/web]
import { Fingers, fail, gameState as state, launch, phone, seedStore, serve, tap, until } from "./harness.mjs";
import path from "node:path";
import fs from "node:fs";

const root = path.resolve(process.argv[2] || "build/web");
const shots = path.join(path.dirname(root), "web-test");
const site = await serve(root, "index.html");
const browser = await launch();

// A page whose store starts with `values` (localStorage keys without the prefix).
async function open(values) {
  const context = await browser.newContext(phone);
  await context.route("https://play.google.com/**", (r) => r.fulfill({ body: "the store page" }));
  await seedStore(context, values);
  const page = await context.newPage();
  page.on("pageerror", (e) => fail("pageerror: " + e.message));
  const fingers = new Fingers(await context.newCDPSession(page));
  await page.goto(site.url);
  await until(page, "the main menu", (s) => s.scene === 1, 60000);
  return { context, page, fingers };
}

try {
  fs.mkdirSync(shots, { recursive: true });
  // Best level 12 reached on 24 December 2026 (noon UTC), as the game keeps it.
  const { context, page, fingers } = await open({ kept_leaderboard: "s:grp.runeward.mission|12|1798113600" });

  // --- the kept leaderboard, before and after a reload ---
  for (const round of ["first", "after a reload"]) {
    if (round !== "first") {
      await page.reload();
      await until(page, "the main menu again", (s) => s.scene === 1, 60000);
    }
    await tap(page, fingers, "leaderboard");
    await until(page, `the leaderboard (${round})`, (s) => s.popup === "board", 5000).catch((e) => fail(e.message));
    if (round === "first") await page.screenshot({ path: path.join(shots, "phone-leaderboard.png") });
    await tap(page, fingers, "back");
    await until(page, "the leaderboard to close", (s) => s.popup === "", 5000).catch((e) => fail(e.message));
  }

  // --- rate: the store page in a new tab, at its web address ---
  const tabOpened = context.waitForEvent("page", { timeout: 10000 });
  await tap(page, fingers, "rate");
  const tab = await tabOpened.catch(() => null);
  if (!tab) fail("the rate button opened no tab");
  else {
    await tab.waitForLoadState().catch(() => {});
    if (!/^https:\/\/play\.google\.com\/store\/apps\/details\?id=./.test(tab.url()))
      fail(`the rate button opened ${tab.url()}`);
    await tab.close();
  }

  // --- an unlock asks with its price ---
  await tap(page, fingers, "play");
  await until(page, "the weapon choice", (s) => s.popup === "choose_weapon");
  await tap(page, fingers, "unlock:3");
  await until(page, "the unlock question", (s) => s.popup === "confirm", 5000).catch((e) => fail(e.message));
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(shots, "phone-unlock-price.png") });
  await tap(page, fingers, "no");
  await context.close();

  // --- too little gold: the message instead of the question ---
  const poor = await open({ game_sword_gold: "i:1000" });
  await tap(poor.page, poor.fingers, "play");
  await until(poor.page, "the weapon choice", (s) => s.popup === "choose_weapon");
  await tap(poor.page, poor.fingers, "unlock:3");
  // The game takes the tap at its next frame (later on a busy machine).
  const s = await until(poor.page, "an answer to the unlock", (t) => t.note !== "" || t.popup !== "choose_weapon", 10000)
    .catch(() => state(poor.page));
  if (s.popup !== "choose_weapon") fail(`a purchase without the gold opened ${s.popup}`);
  if (s.note !== "Not enough gold") fail(`the screen says "${s.note}", not "Not enough gold"`);
  await poor.page.screenshot({ path: path.join(shots, "phone-not-enough-gold.png") });
  await poor.context.close();
  console.log(`services: screenshots in ${shots}`);
} catch (e) {
  fail(e.stack || String(e));
} finally {
  await browser.close();
  site.server.close();
}
