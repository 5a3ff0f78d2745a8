// The browser build in Debian's Chromium, as a phone would run it: the gallery page
// (gallery.html) loads and draws a real picture, a touch swipe turns the page, and the store
// survives a reload.
//   node tests/browser/gallery.test.mjs [build/web]
import { Fingers, fail, launch, phone, serve, waitForFrames } from "./harness.mjs";
import path from "node:path";

const root = path.resolve(process.argv[2] || "build/web");

// Distinct colours in a PNG, counted by the page itself (no image library needed here).
async function colourCount(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString("base64"));
}

const site = await serve(root, "gallery.html");
const url = site.url + "gallery.html";
const browser = await launch();
try {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("pageerror: " + e.message));

  // A page may plug in real services: the host methods reach window.brightwickHost.
  await page.addInitScript(() => {
    window.hostCalls = [];
    window.brightwickHost = { setGameScreen: (name, id) => window.hostCalls.push(name) };
  });
  await page.goto(url);
  await waitForFrames(page, 30);
  const canvas = page.locator("#canvas");
  const box = await canvas.boundingBox();
  // The canvas covers the page; the gallery's 3:4 pages sit whole in the middle of it.
  if (Math.abs(box.width - 390) > 1 || Math.abs(box.height - 844) > 1) fail(`the canvas does not cover the page: ${box.width} x ${box.height}`);
  const first = await canvas.screenshot();
  const colours = await colourCount(page, first);
  console.log(`page 1: ${colours} colours, canvas ${box.width} x ${box.height} CSS px`);
  if (colours < 50) fail(`the first page is nearly flat: ${colours} colours`);

  // A swipe to the left turns to the next page.
  const fingers = new Fingers(await context.newCDPSession(page));
  await fingers.swipe({ x: box.x + box.width * 0.8, y: box.y + box.height * 0.5 },
                      { x: box.x + box.width * 0.2, y: box.y + box.height * 0.5 });
  const before = await page.evaluate(() => window.bwFrames());
  await waitForFrames(page, before + 20);
  const second = await canvas.screenshot();
  if (first.equals(second)) fail("the swipe did not change the picture");
  const pageAfterSwipe = await page.evaluate(() => window.bwGalleryPage && window.bwGalleryPage());
  console.log(`after the swipe: gallery page ${pageAfterSwipe}`);
  if (pageAfterSwipe !== 1) fail(`expected gallery page 1 (second page) after the swipe, got ${pageAfterSwipe}`);

  // The touch started Web Audio, and the page turn's click was decoded.
  const audio = await page.evaluate(() => ({
    state: Module.bwAudio && Module.bwAudio.ctx && Module.bwAudio.ctx.state,
    click: !!(Module.bwAudio && Module.bwAudio.buffers["/sounds/click.mp3"]),
  }));
  console.log(`audio: context ${audio.state}, click decoded ${audio.click}`);
  if (audio.state !== "running") fail(`the audio context is ${audio.state} after a touch`);
  if (!audio.click) fail("click.mp3 was not decoded");
  const calls = await page.evaluate(() => window.hostCalls);
  console.log(`host calls: ${JSON.stringify(calls)}`);
  if (calls.length < 2 || !calls[calls.length - 1].startsWith("Gallery ")) fail("the page's host did not hear the page turns");

  // The gallery keeps its page in the store: after a reload it opens where it was.
  await page.reload();
  await waitForFrames(page, 30);
  const pageAfterReload = await page.evaluate(() => window.bwGalleryPage && window.bwGalleryPage());
  console.log(`after the reload: gallery page ${pageAfterReload}`);
  if (pageAfterReload !== pageAfterSwipe) fail("the store did not survive the reload");

  const stored = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("brightwick.")));
  if (stored.length === 0) fail("nothing was written to localStorage");

  // The store keeps any bytes through localStorage and a reload, as the desktop's does, and
  // refuses an int beyond 32 bits as the desktop refuses it (wasm's long is 32 bits).
  const storeHooks = () => {
    const cstr = (s) => {
      const n = Module.lengthBytesUTF8(s) + 1, p = Module._malloc(n);
      Module.stringToUTF8(s, p, n);
      return p;
    };
    window.bwStoreProbe = (key) => {
      const k = cstr(key), r = Module._bw_web_store_probe(k);
      const text = Module.UTF8ToString(r);
      Module._free(k);
      Module._free(r);
      return text;
    };
    window.bwStorePutHex = (key, hex) => {
      const k = cstr(key), h = cstr(hex), ok = Module._bw_web_store_put_hex(k, h);
      Module._free(k);
      Module._free(h);
      return ok;
    };
  };
  let allHex = "";
  for (let i = 0; i < 256; ++i) allHex += i.toString(16).toUpperCase().padStart(2, "0");
  await page.evaluate(storeHooks);
  if (await page.evaluate((hex) => window.bwStorePutHex("probe_bytes", hex), allHex) !== 1)
    fail("the store could not save a string of every byte");
  await page.evaluate(() => {
    localStorage.setItem("brightwick.probe_big", "i:99999999999");
    localStorage.setItem("brightwick.probe_max", "i:2147483647");
  });
  await page.reload();
  await waitForFrames(page, 5);
  await page.evaluate(storeHooks);
  const probed = await page.evaluate(() => ["probe_bytes", "probe_big", "probe_max"].map(window.bwStoreProbe));
  console.log(`store after a reload: bytes ${probed[0] === "x:" + allHex ? "kept" : "changed"}, ` +
              `i:99999999999 -> ${probed[1]}, i:2147483647 -> ${probed[2]}`);
  if (probed[0] !== "x:" + allHex) fail(`a string of every byte came back as ${probed[0].slice(0, 80)}...`);
  if (probed[1] !== "absent") fail(`i:99999999999 was read as ${probed[1]}, the desktop refuses it`);
  if (probed[2] !== "i:2147483647") fail(`i:2147483647 was read as ${probed[2]}`);

  // A desktop browser: the mouse is one finger. A click near the right edge turns forward, a
  // drag to the left too, even when the drag ends outside the canvas.
  const desk = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await desk.goto(url);
  await waitForFrames(desk, 30);
  const dbox = await desk.locator("#canvas").boundingBox();
  // The page a turn lands on, once the game has taken the events (it reads them at its next
  // frame, later on a busy machine); the page it was on after 10 s.
  const pageTurnedFrom = async (from) => {
    await desk.waitForFunction((k) => window.bwGalleryPage() !== k, from, { timeout: 10000 }).catch(() => {});
    return desk.evaluate(() => window.bwGalleryPage());
  };
  await desk.mouse.click(dbox.x + dbox.width * 0.95, dbox.y + dbox.height * 0.5);
  const clicked = await pageTurnedFrom(0);
  await desk.mouse.move(dbox.x + dbox.width * 0.8, dbox.y + dbox.height * 0.5);
  await desk.mouse.down();
  await desk.mouse.move(dbox.x - 40, dbox.y + dbox.height * 0.5, { steps: 8 });
  await desk.mouse.up();
  const dragged = await pageTurnedFrom(clicked);
  console.log(`mouse: click -> page ${clicked}, drag -> page ${dragged}`);
  if (clicked !== 1 || dragged !== 2) fail("the mouse did not turn the pages as a finger would");

  if (process.exitCode) console.error(logs.slice(-30).join("\n"));
  else console.log("PASS browser gallery: loads, draws, swipes, remembers, takes the mouse");
} finally {
  await browser.close();
  site.server.close();
}
