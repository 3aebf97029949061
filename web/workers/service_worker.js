// The page without a network: on the first visit every file of the site is kept in a cache of
// this version, and the page's requests are answered from it, the network only for what it
// lacks. The build writes VERSION and FILES above this (see tools/finish_site.js); a site whose
// files changed has another VERSION, so the browser installs this worker again, and the new
// cache replaces the old one.

// Several copies of the site may share a host (a teacher's classes, under different folders):
// each keeps caches of its own folder only.
const PREFIX = "toposort " + self.registration.scope + " ";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Fresh from the host, not from the browser's HTTP cache, which may hold the old version.
    await cache.addAll(FILES.map((name) => new Request(name, { cache: "reload" })));
    // The new version takes over at once: the page says so, and a reload runs it.
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || !url.href.startsWith(self.registration.scope)) {
    return;
  }
  // The folder itself is its index.html; a link's session is in the fragment, never sent.
  const name = url.pathname.endsWith("/") ? new URL("index.html", url).href : url.href;
  event.respondWith((async () => {
    // (caches.open would make the cache again, had a newer version just removed it)
    const cached = await caches.match(name, { cacheName: CACHE, ignoreSearch: true });
    return cached || fetch(request);
  })());
});
