// The game in Debian's Chromium as a phone runs it (390 x 844, touch, 3 device pixels to the CSS
// pixel): it loads without a console error, the menu's play and the weapon choice take taps,
// strokes drawn by CDP touches strike the elements and raise the score (one of them with a
// second finger down halfway), the browser's back pauses the game, a hidden page saves the game
// and a reload resumes it at the same level and score, a second tab does not write, the game
// plays with no usable localStorage, with the network off after one visit, and a new build
// replaces the cached one; ?bench=30 runs the heaviest scene, reports its figures and saves
// nothing; the game's log reaches the console only with ?verbose; a page killed without a hide
// comes back at the level and score it saved as it played; a lost WebGL context saves the game
// and holds it, and its return loads the page again; prefers-reduced-motion reaches the game.
// Page weight and times to the first frame and the menu are printed.
//   node tests/browser/game.test.mjs [build/web]
import { Fingers, fail, gameState as state, launch, phone, serve, tap, toPage, until, waitForFrames }
  from "./harness.mjs";
import path from "node:path";
import fs from "node:fs";

const root = path.resolve(process.argv[2] || "build/web");
const shots = path.join(path.dirname(root), "web-test");
const site = await serve(root, "index.html");
const browser = await launch();

// Draws the lowest element's shape as finger 1, over about 0.3 s. With `second`, a second finger
// lands a third of the way through, moves a little and lifts again before the first one ends.
async function drawStroke(page, fingers, stroke, second = false) {
  const points = [];
  for (const [x, y] of stroke.points) points.push(await toPage(page, { x, y }));
  const step = Math.max(1, Math.floor(points.length / 24));
  await fingers.start(1, points[0]);
  let i = step;
  for (let k = 0; i < points.length - 1; i += step, ++k) {
    await fingers.move(1, points[i]);
    if (second && k === 6) await fingers.start(2, { x: 40, y: 700 });
    if (second && k === 8) await fingers.move(2, { x: 48, y: 690 });
    if (second && k === 10) await fingers.end(2);
    await page.waitForTimeout(12);
  }
  await fingers.move(1, points[points.length - 1]);
  await fingers.end(1);
}

async function startGame(page, fingers) {
  await until(page, "the main menu", (s) => s.scene === 1, 60000);
  await page.waitForFunction(() => window.bwGame.button("play") !== null, null, { timeout: 30000 });
  await tap(page, fingers, "play");
  await until(page, "the playing scene", (s) => s.scene === 3);
}

async function chooseWeapon(page, fingers) {
  await until(page, "the weapon choice", (s) => s.popup === "choose_weapon");
  await page.waitForFunction(() => window.bwGame.button("go") !== null, null, { timeout: 10000 });
  await tap(page, fingers, "go");
  await until(page, "the game's start", (s) => s.started && s.popup !== "choose_weapon");
}

// Closes the level-up popup of a game that starts above level 1 (its points left unspent).
async function closeLevelUp(page, fingers) {
  // It opens half a second after the start (later on a busy machine); a resumed game may not
  // open it.
  const s = await until(page, "the points to spend", (t) => t.level <= 1 || t.popup === "level_up", 5000)
    .catch(() => state(page));
  if (s.popup === "level_up") {
    await tap(page, fingers, "ok");
    await until(page, "the level-up popup to close", (t) => t.popup === "");
  }
}

async function hidePage(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
}

// Lines of the game's own log (popups, host calls, the store, strokes read).
const gameLogLine = /^(>>>|host: |store: )/;

function watchErrors(page, errors, logs) {
  page.on("console", (m) => {
    logs.push(m.text());
    if (m.type() === "error") errors.push(m.text());
    // Chromium's own notes on WebGL use are not the game's.
    if (m.type() === "warning" && !m.text().startsWith("[.WebGL")) logs.warnings = (logs.warnings || 0) + 1;
  });
  page.on("pageerror", (e) => errors.push("pageerror: " + e.message));
}

try {
  fs.mkdirSync(shots, { recursive: true });
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = [], logs = [];
  watchErrors(page, errors, logs);
  const fingers = new Fingers(await context.newCDPSession(page));

  // --- first visit: weight, first frame, menu ---
  site.resetCounts();
  await page.goto(site.url);
  await waitForFrames(page, 1);
  const firstFrame = await page.evaluate(() => window.bwFirstFrameAt);
  await until(page, "the main menu", (s) => s.scene === 1, 60000);
  const menuAt = await page.evaluate(() => performance.now());
  // What the page itself loaded, by file, as the browser measured it.
  const weight = await page.evaluate(() => [["index.html", performance.getEntriesByType("navigation")[0].encodedBodySize]]
    .concat(performance.getEntriesByType("resource").map((r) => [r.name.replace(/^.*\//, ""), r.encodedBodySize])));
  const total = weight.reduce((n, [, b]) => n + b, 0);
  console.log("page weight, first visit:");
  for (const [f, b] of weight.sort((a, b) => b[1] - a[1])) console.log(`  ${f.padEnd(24)} ${String(b).padStart(9)} bytes`);
  console.log(`  total ${total} bytes; first frame at ${firstFrame.toFixed(0)} ms, menu at ${menuAt.toFixed(0)} ms`);
  const progress = await page.evaluate(() => document.getElementById("status").textContent);
  if (!/of [\d.]+ MB|Loading/.test(progress)) fail(`the loading line said "${progress}"`);
  const box = await page.locator("#canvas").boundingBox();
  if (Math.abs(box.width - 390) > 1 || Math.abs(box.height - 844) > 1) fail(`the canvas does not cover the page: ${box.width} x ${box.height}`);
  const buffer = await page.evaluate(() => [document.getElementById("canvas").width, devicePixelRatio]);
  // Every device pixel up to two to the CSS pixel (fewer while frames come slowly), never fewer
  // than one.
  const drawn = buffer[0] / box.width;
  if (!(drawn >= 0.99 && drawn <= Math.min(2, buffer[1]) + 0.01))
    fail(`the canvas draws ${buffer[0]} pixels across for ${box.width} CSS px at ratio ${buffer[1]}`);

  // --- menu, play, weapon choice ---
  await startGame(page, fingers);
  await chooseWeapon(page, fingers);
  await closeLevelUp(page, fingers);
  const started = await state(page);
  console.log(`game started: level ${started.level}, life ${started.life}`);

  // --- strokes until the score rises; the first one with a second finger down halfway ---
  let strokes = 0, secondFingerStruck = null;
  for (; strokes < 40; ++strokes) {
    let s = await until(page, "an element to strike", (t) => t.elements > 0 || t.popup !== "", 20000);
    if (s.popup === "level_up") {
      await tap(page, fingers, "ok");
      continue;
    }
    if (s.score > 0 && secondFingerStruck !== null) break;
    const stroke = await page.evaluate(() => window.bwGame.stroke());
    if (!stroke) {
      await page.waitForTimeout(200);
      continue;
    }
    const second = secondFingerStruck === null;
    if (second) await until(page, "the weapons to land", (t) => t.weapons === 0, 10000);
    await drawStroke(page, fingers, stroke, second);
    if (second) {
      // The stroke is read 0.25 s after the finger lifts; the weapons fly for longer than that.
      const end = Date.now() + 1500;
      secondFingerStruck = false;
      while (Date.now() < end && !secondFingerStruck) {
        secondFingerStruck = (await state(page)).weapons > 0;
        await page.waitForTimeout(50);
      }
      console.log(`a stroke with a second finger down halfway: ${secondFingerStruck ? "struck" : "missed"}`);
      if (!secondFingerStruck) fail("a second finger during a stroke broke the stroke (no weapon flew)");
    }
    await page.waitForTimeout(350);
  }
  const played = await until(page, "the score to rise", (s) => s.score > 0, 15000).catch((e) => {
    fail(e.message);
    return null;
  });
  if (played) console.log(`after ${strokes} strokes: level ${played.level}, score ${played.score}`);
  await page.screenshot({ path: path.join(shots, "playing.png") });

  // --- the browser's back is the game's back key: the pause popup, not another page ---
  const before = page.url();
  await page.goBack({ timeout: 3000 }).catch(() => {});
  const paused = await until(page, "the pause popup after back", (s) => s.popup === "pause", 5000)
    .catch((e) => { fail(e.message); return null; });
  if (page.url() !== before) fail(`back left the game for ${page.url()}`);
  if (paused) {
    await tap(page, fingers, "back");
    await until(page, "the pause popup to close", (s) => s.popup === "");
  }

  // --- hidden: saved; reloaded: resumed at the same level and score ---
  await page.waitForTimeout(300);
  await hidePage(page);
  const saved = await state(page);
  const framesHidden = await page.evaluate(() => window.bwFrames());
  await page.waitForTimeout(300);
  if (await page.evaluate(() => window.bwFrames()) !== framesHidden) fail("the game kept running while hidden");
  const flag = await page.evaluate(() => localStorage.getItem("brightwick.game_sword_save_status"));
  if (flag !== "b:1") fail(`a hidden page left the save flag at ${flag}`);
  await page.reload();
  await startGame(page, fingers);
  const resumed = await until(page, "the saved game to come back", (s) => s.started, 10000);
  console.log(`saved at level ${saved.level}, score ${saved.score}; resumed at level ${resumed.level}, ` +
              `score ${resumed.score}, ${resumed.elements} elements`);
  if (resumed.popup === "choose_weapon") fail("the reload offered a new game, not the saved one");
  if (resumed.level !== saved.level || resumed.score !== saved.score)
    fail(`resumed level ${resumed.level} score ${resumed.score}, saved level ${saved.level} score ${saved.score}`);

  // Without ?verbose the game's log stays off the console.
  const gameLines = logs.filter((l) => gameLogLine.test(l));
  console.log(`console of a game played without ?verbose: ${logs.length} lines, ${gameLines.length} of the game's log, ` +
              `${logs.warnings || 0} warnings`);
  if (gameLines.length || logs.warnings) fail(`the game's log reached the console: ${gameLines.slice(0, 3).join(" | ")}`);

  // Paused while the other checks run, so that the game is not lost meanwhile.
  await page.goBack({ timeout: 3000 }).catch(() => {});
  await until(page, "the pause popup after back", (s) => s.popup === "pause", 5000).catch((e) => fail(e.message));

  // --- a second tab: plays, says so, writes nothing; with ?verbose its log is on the console ---
  const tab2 = await context.newPage();
  const errors2 = [], verboseLines = [];
  watchErrors(tab2, errors2, []);
  tab2.on("console", (m) => { if (m.type() === "log" && gameLogLine.test(m.text())) verboseLines.push(m.text()); });
  await tab2.goto(site.url + "?verbose");
  await waitForFrames(tab2, 5);
  const tab2Owner = await tab2.evaluate(() => window.brightwickPage.storeOwner());
  const tab2Notice = await tab2.evaluate(() => !document.getElementById("notice").hidden &&
                                               document.getElementById("notice-text").textContent);
  const tab2Wrote = await tab2.evaluate(() => {
    const k = Module.lengthBytesUTF8("probe_tab") + 1, p = Module._malloc(k);
    Module.stringToUTF8("probe_tab", p, k);
    const h = Module._malloc(3);
    Module.stringToUTF8("41", h, 3);
    const ok = Module._bw_web_store_put_hex(p, h);
    return { ok, stored: localStorage.getItem("brightwick.probe_tab") };
  });
  console.log(`second tab: owner ${tab2Owner}, notice "${tab2Notice}", write ${JSON.stringify(tab2Wrote)}`);
  if (tab2Owner !== false || !tab2Notice) fail("the second tab did not see the first one");
  if (tab2Wrote.ok !== 0 || tab2Wrote.stored !== null) fail("the second tab wrote the store");
  if (errors2.length) fail("the second tab logged errors: " + errors2.join(" | "));
  if (!verboseLines.some((l) => l.startsWith("store: another tab owns the progress")))
    fail(`?verbose did not put the game's log on the console: ${verboseLines.slice(0, 5).join(" | ")}`);
  await tab2.close();

  // --- offline after one visit ---
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 20000 });
  const caches1 = await page.evaluate(() => caches.keys());
  await context.setOffline(true);
  await page.reload();
  await waitForFrames(page, 5);
  await startGame(page, fingers);
  // The reload saved the paused game again, so it comes back; a new game is started otherwise.
  const back = await until(page, "a game offline", (s) => s.started || s.popup === "choose_weapon", 10000);
  if (back.popup === "choose_weapon") await chooseWeapon(page, fingers);
  await closeLevelUp(page, fingers);
  const offline = await until(page, "elements offline", (s) => s.elements > 0, 20000).catch((e) => {
    fail(e.message);
    return null;
  });
  if (offline) console.log(`offline: the game plays (level ${offline.level}, score ${offline.score}, ` +
                           `${offline.elements} elements)`);
  await context.setOffline(false);

  // --- a new build replaces the cached one on the next visit ---
  site.rewrite("service-worker.js", (text) => text.replace(/const VERSION = "(\w+)"/, 'const VERSION = "$1next"'));
  await page.reload();
  // Taken up at once while the page still loads, or offered once the game runs.
  page.locator("#notice-action").click({ timeout: 30000 }).catch(() => {});
  let caches2 = null;
  for (const end = Date.now() + 30000; !caches2 && Date.now() < end;) {
    await page.waitForTimeout(250);
    // The page starts again on the new build meanwhile: a look may land on no page.
    const keys = await page.evaluate(() => caches.keys()).catch(() => []);
    if (keys.length === 1 && keys[0] !== caches1[0]) caches2 = keys[0];
  }
  console.log(`cache before ${JSON.stringify(caches1)}, after a new build ${caches2}`);
  if (!caches2 || !caches2.endsWith("next")) fail("the new build did not replace the cached one");
  await waitForFrames(page, 5);

  if (errors.length) fail("console errors: " + errors.join(" | "));
  await context.close();

  // --- killed without a hide (the renderer crashes): the game saved as it played comes back ---
  const killContext = await browser.newContext(phone);
  const k1 = await killContext.newPage();
  await k1.goto(site.url + "?autoplay&seed=3");
  const savedKey = "brightwick.game_sword_save_status", othersKey = "brightwick.game_sword_others_data";
  await k1.waitForFunction((k) => localStorage.getItem(k) === "b:1", savedKey, { timeout: 90000, polling: 100 })
    .catch(() => fail("no save within 90 s of autoplay without a hide"));
  const others = await k1.evaluate((k) => localStorage.getItem(k), othersKey);
  const cdp1 = await killContext.newCDPSession(k1);
  await Promise.race([cdp1.send("Page.crash").catch(() => {}), new Promise((r) => setTimeout(r, 2000))]);
  const k2 = await killContext.newPage();
  const fingersK = new Fingers(await killContext.newCDPSession(k2));
  await k2.goto(site.url);
  const atCrash = await k2.evaluate((k) => localStorage.getItem(k), othersKey);
  await startGame(k2, fingersK);
  const back2 = await until(k2, "the killed game to come back", (s) => s.started || s.popup === "choose_weapon", 10000);
  const field = (text, name) => Number((new RegExp(name + ":(-?\\d+)").exec(text || "") || [])[1]);
  console.log(`killed without a hide: saved level ${field(atCrash, "cur_level")}, score ${field(atCrash, "cur_score")}; ` +
              `back at level ${back2.level}, score ${back2.score}${back2.popup === "choose_weapon" ? " (a new game!)" : ""}`);
  if (others !== atCrash) fail("the store changed between the look and the crash");
  if (back2.popup === "choose_weapon") fail("a game killed without a hide was lost");
  else if (back2.level !== field(atCrash, "cur_level") || back2.score !== field(atCrash, "cur_score"))
    fail(`killed at the save of level ${field(atCrash, "cur_level")} score ${field(atCrash, "cur_score")}, ` +
         `back at level ${back2.level} score ${back2.score}`);
  await killContext.close();

  // --- the WebGL context lost: the game saved and held still; given back: the page loads again ---
  const lossContext = await browser.newContext(phone);
  const l1 = await lossContext.newPage();
  const lossErrors = [], lossLogs = [];
  watchErrors(l1, lossErrors, lossLogs);
  await l1.goto(site.url + "?autoplay&seed=5");
  await until(l1, "autoplay's game", (s) => s.started && s.popup === "", 60000);
  await l1.evaluate((k) => localStorage.removeItem(k), savedKey);
  await l1.evaluate(() => {
    const c = document.querySelector("canvas");
    window.bwLoseContext = (c.getContext("webgl2") || c.getContext("webgl")).getExtension("WEBGL_lose_context");
    window.bwLoseContext.loseContext();
  });
  await l1.waitForFunction((k) => localStorage.getItem(k) === "b:1", savedKey, { timeout: 5000, polling: 50 })
    .catch(() => fail("a lost WebGL context did not save the game"));
  const atLoss = await state(l1);
  const lostFrames = await l1.evaluate(() => window.bwFrames());
  await l1.waitForTimeout(400);
  if (await l1.evaluate(() => window.bwFrames()) !== lostFrames) fail("the game kept running on a lost context");
  const savedAtLoss = await l1.evaluate((k) => localStorage.getItem(k), othersKey);
  if (field(savedAtLoss, "cur_level") !== atLoss.level || field(savedAtLoss, "cur_score") !== atLoss.score)
    fail(`lost at level ${atLoss.level} score ${atLoss.score}, saved ${savedAtLoss}`);
  await l1.evaluate(() => { window.bwBeforeRestore = true; });
  await l1.evaluate(() => window.bwLoseContext.restoreContext());
  await l1.waitForFunction(() => !window.bwBeforeRestore && window.bwFrames && window.bwFrames() > 10, null,
                           { timeout: 60000, polling: 100 })
    .catch(() => fail("the page did not draw again after its WebGL context came back"));
  console.log(`WebGL context lost at level ${atLoss.level}, score ${atLoss.score}: saved, held at frame ${lostFrames}; ` +
              "given back: the page loaded again and draws");
  if (lossErrors.length) fail("console errors around a lost context: " + lossErrors.join(" | "));
  await lossContext.close();

  // --- no usable localStorage: plays, says so once, no crash; the system's reduced motion
  // reaches the game, also when it changes ---
  const locked = await browser.newContext({ ...phone, reducedMotion: "reduce" });
  await locked.addInitScript(() => {
    Storage.prototype.setItem = function () {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  });
  const p3 = await locked.newPage();
  const errors3 = [];
  watchErrors(p3, errors3, []);
  const fingers3 = new Fingers(await locked.newCDPSession(p3));
  await p3.goto(site.url);
  await startGame(p3, fingers3);
  await chooseWeapon(p3, fingers3);
  await hidePage(p3);
  const said = await p3.evaluate(() => !document.getElementById("notice").hidden &&
                                      document.getElementById("notice-text").textContent);
  console.log(`no localStorage: "${said}"`);
  if (!said || !/cannot be kept/.test(said)) fail("the page did not say that progress cannot be kept");
  if (errors3.some((e) => e.startsWith("pageerror"))) fail("no localStorage: " + errors3.join(" | "));
  if (!(await state(p3)).started) fail("no localStorage: the game did not start");
  const reducedAtStart = (await state(p3)).reduce_motion;
  await p3.emulateMedia({ reducedMotion: "no-preference" });
  const reducedAfter = (await until(p3, "the change of reduced motion", (t) => t.reduce_motion === false, 10000)
    .catch(() => state(p3))).reduce_motion;
  console.log(`reduced motion: ${reducedAtStart} on a page that prefers it, ${reducedAfter} once it no longer does`);
  if (reducedAtStart !== true || reducedAfter !== false) fail("prefers-reduced-motion did not reach the game");
  await locked.close();

  // --- numbers in the address by the one rule: refused with the range, and left out ---
  const loose = await browser.newContext(phone);
  const p4 = await loose.newPage();
  const logs4 = [];
  watchErrors(p4, [], logs4);
  await p4.goto(site.url + "?seed=abc&autoplay=1e-1");
  await waitForFrames(p4, 1);
  const said4 = logs4.join("\n");
  console.log(`?seed=abc&autoplay=1e-1: ${logs4.filter((l) => l.startsWith("?")).join(" | ")}`);
  if (!said4.includes("?seed wants a whole number from 0 to 4294967295, not 'abc'"))
    fail("?seed=abc was not refused with its range");
  if (!said4.includes("?autoplay wants a number from 0 to 1, not '1e-1'"))
    fail("?autoplay=1e-1 was not refused with its range");
  await loose.close();

  // --- ?bench: the heaviest scene runs, reports its numbers and saves nothing (small, so the
  // software GPU keeps it short) ---
  const benchContext = await browser.newContext({ viewport: { width: 120, height: 160 } });
  const bench = await benchContext.newPage();
  const benchErrors = [], benchLines = [];
  watchErrors(bench, benchErrors, benchLines);
  const benchStart = Date.now();
  await bench.goto(site.url + "?bench=30");
  await bench.waitForFunction(() => window.bwBench !== undefined, null, { timeout: 60000 })
    .catch(() => fail("?bench=30 gave no result within 60 s"));
  const result = await bench.evaluate(() => window.bwBench);
  const benchShown = await bench.evaluate(() => document.getElementById("notice-text").textContent);
  const benchStored = await bench.evaluate(() => Object.keys(localStorage));
  const benchLine = benchLines.find((l) => l.startsWith("bench: ")) || "";
  console.log(`?bench=30 in ${((Date.now() - benchStart) / 1000).toFixed(1)} s: ${benchLine}`);
  if (result) {
    // 30 measured frames: the 99th percentile is the slowest of them.
    if (result.error || result.frames !== 30 || !(result.mean_ms > 0) || !(result.p99_ms >= result.mean_ms))
      fail(`?bench=30 reported ${JSON.stringify(result)}`);
    // The field is kept at 300 elements and 100 weapons in the air; a frame's kills dip it a little.
    if (!(result.elements >= 270 && result.projectiles >= 90 && result.draw_calls > 0))
      fail(`?bench=30 did not run the heaviest field: ${JSON.stringify(result)}`);
  }
  if (!/^bench: heaviest mean_ms=[\d.]+ p99_ms=[\d.]+ draw_calls=[\d.]+ .*frames=30$/.test(benchLine))
    fail(`?bench=30 said "${benchLine}" on the console`);
  if (benchShown !== benchLine) fail(`?bench=30 showed "${benchShown}" on the page`);
  if (benchStored.length) fail(`?bench=30 wrote localStorage: ${benchStored.join(", ")}`);
  if (benchErrors.length) fail("?bench=30 logged errors: " + benchErrors.join(" | "));
  await benchContext.close();

  if (process.exitCode) console.error(logs.slice(-30).join("\n"));
  else console.log("PASS browser game: loads, plays by touch, pauses on back, saves and resumes, " +
                   "one writer, plays offline and without storage, takes a new build, runs ?bench");
} finally {
  await browser.close();
  site.server.close();
}
