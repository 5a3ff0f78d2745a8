// Offline play: every page of the site, its programs and the content are cached under a name
// that the build writes in (a hash of the files), so a new build installs a new cache and the
// old one is deleted when the new worker takes over.
//
// A new build waits until the page lets it take over (page.js: at once while the game is still
// loading, else when the player chooses to), because a page running one build must not be
// handed the next build's program or content halfway.
const VERSION = "@BW_CACHE_VERSION@";
const CACHE = "brightwick-" + VERSION;
const FILES = [@BW_CACHE_FILES@];

self.addEventListener("install", (event) => {
  // Straight from the network: a copy in the HTTP cache may belong to the previous build.
  event.waitUntil(caches.open(CACHE)
                    .then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
                    .then(() => { if (!self.registration.active) return self.skipWaiting(); }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("brightwick-") && k !== CACHE)
                                      .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // A page's query (?autoplay, ?seed=) does not make it another page.
  const page = request.mode === "navigate";
  event.respondWith(
    caches.open(CACHE)
      .then((c) => c.match(request, { ignoreSearch: page }))
      .then((hit) => hit || fetch(request).catch((e) => {
        if (page) return caches.match("index.html", { cacheName: CACHE }).then((i) => i || Promise.reject(e));
        throw e;
      })));
});

self.addEventListener("message", (event) => {
  if (event.data === "skipWaiting") self.skipWaiting();
});
