// Keeps the playground's own files, so that the page opens again without
// the network: each request goes to the server first and is kept, the kept
// copy answers when the server cannot be reached.
const kCache = 'vek-playground';

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(kCache)
      .then((cache) => cache.addAll(['./', 'index.html', 'style.css', 'playground.js', 'vek.mjs', 'vek.wasm']))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(kCache).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())),
  );
});
