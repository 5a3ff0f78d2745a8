// Offline play: the game's pages, programs and content are cached under a name that the build
// writes in (a hash of the files), so a new build installs a new cache and the old one is
// deleted when the new worker takes over.
//
// Nothing is fetched twice: the worker is registered once the game shows, after the page has
// fetched its files, and it asks for each of them again with `cache: "no-cache"`, which sends
// the copy the browser holds back to the server to check (an ETag): an unchanged file costs a
// "304 Not Modified", not its bytes, and a copy of an older build is never taken for this one.
// The gallery (LATER) is cached the first time it is opened, not on every first visit.
//
// A new build waits until the page lets it take over (page.js: at once while the game is still
// loading, else when the player chooses to), because a page running one build must not be
// handed the next build's program or content halfway.
const VERSION = "@BW_CACHE_VERSION@";
const CACHE = "brightwick-" + VERSION;
const FILES = [@BW_CACHE_FILES@];
const LATER = [@BW_CACHE_LATER@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
                    .then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" }))))
                    .then(() => { if (!self.registration.active) return self.skipWaiting(); }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("brightwick-") && k !== CACHE)
                                      .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// A file of LATER, by its address: kept once fetched.
function later(request) {
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return false;
  const name = url.pathname.slice(url.pathname.lastIndexOf("/") + 1);
  return LATER.includes(name);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // A page's query (?autoplay, ?seed=) does not make it another page.
  const page = request.mode === "navigate";
  event.respondWith(
    caches.open(CACHE)
      .then((c) => c.match(request, { ignoreSearch: page }).then((hit) => {
        if (hit) return hit;
        return fetch(request).then((response) => {
          if (response.ok && later(request)) {
            const url = new URL(request.url);
            c.put(url.origin + url.pathname, response.clone());
          }
          return response;
        });
      }))
      .catch((e) => {
        if (page) return caches.match("index.html", { cacheName: CACHE }).then((i) => i || Promise.reject(e));
        throw e;
      }));
});

self.addEventListener("message", (event) => {
  if (event.data === "skipWaiting") self.skipWaiting();
});
