// The bunnymark written with Pixi.js 8, beside ours (the game page's ?bunnymark): the same
// 32 x 32 picture, throws, motion and 768 x 1024 field as bench/Bunnymark.cpp, a Sprite each
// (?kind=sprite) or a Particle each in one ParticleContainer (?kind=particle). Paced the same
// way: one frame at every refresh the browser offers, ?warmup=W frames of warm-up (60), then
// ?frames=F measured (300).
// A frame's time is the bunnies' update plus app.renderer.render. At the end window.bwBench
// holds {engine, n, frames, median_ms, mean_ms, p99_ms, max_ms}, and one console
// line starting "bunnymark: " says it.
//   pixi-bunnymark.html?n=N&kind=sprite|particle&frames=F&warmup=W
import { Application, Particle, ParticleContainer, Sprite, Texture } from "./pixi/pixi.min.mjs";

const query = new URLSearchParams(location.search);
const count = Math.max(1, Number(query.get("n")) || 10000);
const frames = Math.max(1, Number(query.get("frames")) || 300);
const kind = query.get("kind") === "particle" ? "particle" : "sprite";
const engine = kind === "particle" ? "pixi-particle-container" : "pixi-sprite";
const warmUp = query.has("warmup") ? Math.max(0, Number(query.get("warmup")) || 0) : 60;
const width = 768, height = 1024, size = 32, gravity = 0.5;

// The generator of bench/Bunnymark.cpp, step for step in 32-bit integers.
let state = 20260427;
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

function inEllipse(x, y, cx, cy, rx, ry) {
  const dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

// The picture of bench/Bunnymark.cpp.
function bunnyCanvas() {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = size;
  const context = canvas.getContext("2d");
  const image = context.createImageData(size, size);
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const px = x + 0.5, py = y + 0.5;
      const body = inEllipse(px, py, 16, 21, 10, 10);
      const ear = inEllipse(px, py, 11, 8, 3, 7) || inEllipse(px, py, 21, 8, 3, 7);
      const eye = inEllipse(px, py, 19.5, 19, 2, 2);
      if (!body && !ear) continue;
      const rgb = eye ? [40, 30, 40] : ear && !body ? [245, 200, 215] : [250, 244, 240];
      image.data.set([...rgb, 255], (y * size + x) * 4);
    }
  }
  context.putImageData(image, 0, 0);
  return canvas;
}

function step(b) {
  b.x += b.speedX;
  b.y += b.speedY;
  b.speedY += gravity;
  if (b.x > width) {
    b.speedX = -b.speedX;
    b.x = width;
  } else if (b.x < 0) {
    b.speedX = -b.speedX;
    b.x = 0;
  }
  if (b.y > height) {
    b.speedY *= -0.85;
    b.y = height;
    if (random() > 0.5) b.speedY -= random() * 6;
  } else if (b.y < 0) {
    b.speedY = 0;
    b.y = 0;
  }
}

function summary(ms) {
  const s = [...ms].sort((a, b) => a - b), n = s.length;
  return {
    engine, n: count, frames: n,
    median_ms: n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2,
    mean_ms: s.reduce((a, b) => a + b, 0) / n,
    p99_ms: s[Math.max(Math.ceil(0.99 * n), 1) - 1],
    max_ms: s[n - 1],
  };
}

async function main() {
  const app = new Application();
  await app.init({ width, height, resolution: 1, autoStart: false, antialias: false,
                   background: 0x000000, preference: "webgl" });
  document.body.appendChild(app.canvas);
  const texture = Texture.from(bunnyCanvas());
  const bunnies = [];
  let container;
  if (kind === "particle") {
    container = new ParticleContainer({ texture, dynamicProperties: { position: true } });
  } else {
    container = app.stage;
  }
  for (let i = 0; i < count; ++i) {
    const b = { x: 0, y: 0, speedX: random() * 10, speedY: random() * 10 - 5, view: null };
    if (kind === "particle") {
      b.view = new Particle({ texture, x: 0, y: 0, anchorX: 0.5, anchorY: 0.5 });
      container.addParticle(b.view);
    } else {
      b.view = new Sprite(texture);
      b.view.anchor.set(0.5);
      container.addChild(b.view);
    }
    bunnies.push(b);
  }
  if (kind === "particle") app.stage.addChild(container);

  const ms = [];
  let stepped = 0;
  const frame = () => {
    const t0 = performance.now();
    for (const b of bunnies) {
      step(b);
      b.view.x = b.x;
      b.view.y = b.y;
    }
    app.renderer.render(app.stage);
    const t1 = performance.now();
    if (++stepped > warmUp) ms.push(t1 - t0);
    if (ms.length < frames) {
      requestAnimationFrame(frame);
      return;
    }
    const r = summary(ms);
    window.bwBench = r;
    console.log(`bunnymark: engine=${engine} n=${count} frames=${r.frames} ` +
                `median_ms=${r.median_ms.toFixed(3)} mean_ms=${r.mean_ms.toFixed(3)} ` +
                `p99_ms=${r.p99_ms.toFixed(3)} max_ms=${r.max_ms.toFixed(3)}`);
  };
  requestAnimationFrame(frame);
}

main().catch((e) => {
  window.bwBench = { engine, error: String(e && e.message || e) };
  console.error("bunnymark failed: " + window.bwBench.error);
});
